/*
 * Turns the branch's stored customer rows into views for display, finds them by id, member, order
 * or search text, and creates new customers. Lookups read the rows of the session's branch, build
 * a view context (capability, loyalty mode, customers not yet created on the server) and pass each
 * row through customer_view_from_row, the one place where a row becomes a view. An order's
 * customer is worked out from the local link, the open outbox items and the ledger row together.
 * Creating a customer queues the command and writes the local row in one transaction. Saved
 * addresses are the exception: they are fetched from the server and need a session that is online.
 */
#include "core/customers/customer_directory.h"

#include <algorithm>
#include <utility>

#include "base/json/json.h"
#include "base/sqlite/db_error.h"
#include "base/uuid.h"
#include "core/customers/attach_customer.h"
#include "core/customers/customer_links.h"
#include "core/customers/customer_search_index.h"
#include "core/customers/loyalty_program.h"
#include "core/ledger/rows.h"
#include "core/net/bounded_call.h"
#include "core/orders/order_detail.h"
#include "core/session/branch_settings.h"
#include "core/session/core_can.h"
#include "core/store/names.h"
#include "core/store/op_views.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/store/store_tx.h"
#include "core/store/sync_rows.h"
#include "core/text/catalog.h"
#include "core/text/unicode.h"
#include "rules/member.h"
#include "rules/text.h"

namespace velto::customers {

namespace {

// Null both for a missing key and for a value that is not text. The pointer refers into the row,
// so it is good only while the row lives unchanged.
const std::string* text_member(const json::Value& row, std::string_view key) {
  const json::Value* v = row.find(key);
  return v != nullptr ? v->as_string() : nullptr;
}

bool is_blank(std::string_view text) { return rules::trim_white_space(text).empty(); }

Result<std::vector<json::Value>> branch_customer_rows(store::Store& store, const session::SessionSlot& session) {
  auto branch = session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  return store::sync_rows_read_type(store, *branch, kCustomerRowType);
}

// None when there is no such row or it gives no view.
Result<std::optional<CustomerView>> view_of_found(store::Store& store, const session::SessionSlot& session,
                                                  std::string locale, std::string_view key, bool by_member) {
  // The rows stay in this local until the view is built, because the found pointer refers into
  // them.
  auto rows = branch_customer_rows(store, session);
  if (!rows) return fail(std::move(rows.error()));
  const json::Value* found = nullptr;
  if (by_member) {
    // A member lookup also accepts the row's own id, whereas the plain lookup below compares the
    // id alone and never a loyalty id.
    found = find_customer_row(*rows, key);
  } else {
    for (const json::Value& row : *rows) {
      if (const std::string* id = text_member(row, "id"); id != nullptr && *id == key) {
        found = &row;
        break;
      }
    }
  }
  if (found == nullptr) return std::optional<CustomerView>{};
  // The context is built only once a row is found, so a miss costs no settings or outbox read.
  return customer_view_from_row(customer_view_context(store, session, std::move(locale)), *found);
}

// The order's ledger row, parsed; none when there is none or it does not parse.
Result<std::optional<json::Value>> ledger_order_json(store::Store& store, std::string_view order_key) {
  std::optional<std::string> raw;
  {
    // The lock covers the query alone; the text is moved out and parsed after the block has
    // released it.
    auto locked = store.store_lock();
    auto row = locked.conn().query_optional<std::string>("SELECT raw FROM ledger_orders WHERE okey=?1", order_key);
    if (!row) return fail(sqlite::to_velto_error(row.error()));
    raw = std::move(*row);
  }
  if (!raw) return std::optional<json::Value>{};
  auto parsed = json::parse(*raw);
  if (!parsed) return std::optional<json::Value>{};
  return std::optional<json::Value>{std::move(*parsed)};
}

// What the ledger row says of the order's customer: an id, *no customer* (an empty optional
// inside), or unknown (none).
std::optional<std::optional<std::string>> ledger_order_customer(const std::optional<json::Value>& order) {
  using Answer = std::optional<std::optional<std::string>>;
  // The outer optional tells whether the ledger knows, the inner one whom it names. A row
  // {"customer_id":null} gives a filled outer and an empty inner one, "no customer"; a row {}
  // gives an empty outer one, "unknown".
  if (!order) return Answer{};
  if (auto detail = orders::order_detail_from_ledger(*order); detail && detail->customer_id) {
    return Answer{detail->customer_id->to_string()};
  }
  const json::Value* id = order->find("customer_id");
  if (id == nullptr) return Answer{};
  if (const std::string* text = id->as_string()) return Answer{*text};
  // The inner type is spelled out because a bare Answer{} would mean unknown instead of no
  // customer.
  return Answer{std::optional<std::string>{}};
}

// The id of the order's customer (`key` its ledger key): the local link wins while an attach or
// settle of the order is open (or when the ledger does not know); otherwise the ledger row's.
Result<std::optional<std::string>> order_customer_id(store::Store& store, const std::string& key,
                                                     const std::optional<json::Value>& order) {
  // A link that cannot be read counts as no link and the ledger may still answer, whereas a failed
  // outbox read below ends the call with its error.
  auto link_read = read_order_customer_link(store, key);
  const std::optional<CustomerLink> link = link_read ? *link_read : std::nullopt;
  auto attach = store::outbox_open_seq_of(store, attach_command_id(key));
  if (!attach) return fail(std::move(attach.error()));
  bool queued = attach->has_value();
  // The settle item is looked up only when no attach is open, since one open item is enough to
  // prefer the link.
  if (!queued) {
    auto settle = store::outbox_open_seq_of(store, key + ":settle");
    if (!settle) return fail(std::move(settle.error()));
    queued = settle->has_value();
  }
  const auto ledger_value = ledger_order_customer(order);
  // The order of these tests is the rule. With a link to A, a ledger row that says null and an
  // open attach, the answer is A; once the attach is no longer open, the ledger's null wins and
  // the answer is no customer. The link is asked again last, for an order whose ledger row says
  // nothing.
  if (link && queued) return link->customer_id;
  if (ledger_value) return *ledger_value;
  if (link) return link->customer_id;
  return std::optional<std::string>{};
}

}  // namespace

// The error names the capability that was asked for, so a caller that accepts one of several
// should pass the one it wants reported.
Result<void> require_customer_capability(const session::SessionSlot& session, std::string_view key) {
  if (session::core_can(session, key)) return {};
  return fail(VeltoError::forbidden("customers", std::string(key)));
}

namespace {

// The context with everything but the pending ids.
CustomerViewContext context_of_session(store::Store& store, const session::SessionSlot& session, std::string locale) {
  CustomerViewContext context;
  context.show_phone = session::core_can(session, kViewCapability);
  // A failed or empty settings read is not reported; the programme mode then keeps its default and
  // the view is still built.
  if (auto settings = session::read_branch_settings(store, session, session::kLoyaltySettings);
      settings && settings->value) {
    context.programme_mode = loyalty_program_settings(&*settings->value).mode;
  }
  context.locale = std::move(locale);
  return context;
}

}  // namespace

// Collects the pending ids from all open create commands, whichever row is shown later. When the
// outbox cannot be read the set stays empty, and new customers merely appear as not pending.
CustomerViewContext customer_view_context(store::Store& store, const session::SessionSlot& session,
                                          std::string locale) {
  CustomerViewContext context = context_of_session(store, session, std::move(locale));
  const std::string types[] = {std::string(store::op::create_customer)};
  if (auto open = store::outbox_list_open_of_types(store, types)) {
    for (const auto& item : *open) {
      // create_customer stores the customer's id as the entity id, so these ids compare directly
      // with the ids of the rows.
      if (item.entity_id) context.pending_ids.insert(*item.entity_id);
    }
  }
  return context;
}

// Asks the outbox once for each given row instead of listing all open creates, which suits a short
// list such as a search result.
CustomerViewContext customer_view_context_of_rows(store::Store& store, const session::SessionSlot& session,
                                                  std::string locale, const std::vector<json::Value>& rows) {
  CustomerViewContext context = context_of_session(store, session, std::move(locale));
  // Taken after the settings are read and held over the whole loop, so that the rows are checked
  // against one state of the outbox.
  auto locked = store.store_lock();
  for (const json::Value& row : rows) {
    const std::string* id = text_member(row, "id");
    if (id == nullptr) continue;
    // A dead create counts as well: the customer stays marked as pending until the command is
    // acknowledged or gone.
    auto open = locked.conn().query_one<bool>(
        "SELECT EXISTS(SELECT 1 FROM outbox WHERE entity_type=?1 AND entity_id=?2 AND "
        "status IN ('pending','inflight','dead') AND status<>'acked' AND op_type=?3)",
        kCustomerRowType, *id, store::op::create_customer);
    // A failed query ends the loop but not the call; the ids found so far stay, and the remaining
    // rows appear as not pending.
    if (!open) return context;
    if (*open) context.pending_ids.insert(*id);
  }
  return context;
}

std::optional<CustomerView> customer_view_from_row(const CustomerViewContext& context, const json::Value& row) {
  const std::string* id = text_member(row, "id");
  const std::string* name = text_member(row, "name");
  // Text id and name are the only fields a view cannot do without; each of the others may be
  // missing and leaves its part of the view empty.
  if (id == nullptr || name == nullptr) return std::nullopt;
  CustomerView view{.id = *id, .name = *name};
  view.pending = context.pending_ids.contains(*id);

  std::optional<std::string> phone;
  if (const std::string* p = text_member(row, "phone"); p != nullptr && !is_blank(*p)) phone = *p;
  if (phone) {
    const std::string digits = rules::normalize_digits(*phone);
    // Only the last four digits are shown: for the digits "0501234567" the mask ends in "4567".
    // With fewer than four there is no mask at all, and the shorter number is not revealed in its
    // place.
    if (digits.size() >= 4) view.phone_masked = "\u2022\u2022\u2022\u2022 " + digits.substr(digits.size() - 4);
  }
  // The full number needs the view capability, while the masked one above is filled in for
  // everyone.
  if (context.show_phone) view.phone = phone;

  // A linked loyalty id comes first. A row without one that is flagged as a member uses its own id
  // as the member id, which is why find_customer_row has to look at both.
  if (const std::string* m = text_member(row, "loyalty_customer_id")) {
    view.member_id = *m;
  } else if (const json::Value* flag = row.find("is_member"); flag != nullptr && flag->as_bool() == true) {
    view.member_id = *id;
  }
  view.is_member = view.member_id.has_value();

  const json::Value* balance = row.find(counts_visits(context.programme_mode) ? "visits_balance" : "points_balance");
  // A balance is labelled only for members and only when it is a whole number; a missing one gives
  // no label rather than a zero.
  if (view.is_member && balance != nullptr && balance->is_i64()) {
    view.balance_label = loyalty_count_label(context.locale, context.programme_mode, *balance->as_i64());
  }
  if (const std::string* s = text_member(row, "source")) view.source = *s;
  return view;
}

// Two passes, so that an id match anywhere beats a loyalty match in an earlier row. If row 1 has
// the loyalty id "c2" and row 2 the id "c2", the key "c2" gives row 2. The result points into the
// given rows and must not outlive them.
const json::Value* find_customer_row(const std::vector<json::Value>& rows, std::string_view key) {
  for (const json::Value& row : rows) {
    if (const std::string* id = text_member(row, "id"); id != nullptr && *id == key) return &row;
  }
  for (const json::Value& row : rows) {
    if (const std::string* m = text_member(row, "loyalty_customer_id"); m != nullptr && *m == key) return &row;
  }
  return nullptr;
}

// Everything that can be refused (capability, name, phone, branch) is checked before the
// transaction, so a refusal leaves nothing behind.
Result<CustomerView> create_customer(store::Store& store, const session::SessionSlot& session,
                                     const session::OpStamp& stamp, const Clock& clock, std::string locale,
                                     std::string_view name, const std::optional<std::string>& phone) {
  if (auto allowed = require_customer_capability(session, kCreateCapability); !allowed) return fail(allowed.error());
  const std::string trimmed_name(rules::trim_white_space(name));
  if (trimmed_name.empty()) {
    return fail(VeltoError::validation("name", text::catalog_lookup(locale, "customers.name_required")));
  }
  std::optional<std::string> typed_phone;
  std::optional<std::string> phone_key;
  // A blank phone is the same as none; only a phone with text in it that cannot be normalized is
  // refused.
  if (phone && !is_blank(*phone)) {
    typed_phone = std::string(rules::trim_white_space(*phone));
    phone_key = rules::normalize_phone(*typed_phone);
    if (!phone_key)
      return fail(VeltoError::validation("phone", text::catalog_lookup(locale, "customers.phone_invalid")));
  }
  auto branch = session.branch_id();
  if (!branch) return fail(std::move(branch.error()));

  // The id is made here and not by the server, so the customer can be attached to an order before
  // the create is sent.
  const std::string id = Uuid::v4().to_string();
  const std::string now = clock.now().to_rfc3339();
  auto text_or_null = [](const std::optional<std::string>& s) { return s ? json::Value(*s) : json::Value(nullptr); };
  json::Object row;
  row.set("id", json::Value(id));
  row.set("loyalty_customer_id", json::Value(nullptr));
  row.set("name", json::Value(trimmed_name));
  row.set("phone", text_or_null(typed_phone));
  // The row keeps the normalized key beside the typed number; the payload below carries only the
  // number as typed.
  row.set("phone_key", text_or_null(phone_key));
  row.set("updated_at", json::Value(now));
  json::Value row_value(std::move(row));

  json::Object payload;
  payload.set("branch_id", json::Value(*branch));
  payload.set("id", json::Value(id));
  payload.set("name", json::Value(trimmed_name));
  payload.set("phone", text_or_null(typed_phone));
  // The item id "customer:<id>" is the one an attach looks for when it must wait for its new
  // customer, so the two have to keep the same form. It is also the idempotency key, and a
  // repeated send therefore carries the same key.
  store::NewOutboxEntry entry{.id = "customer:" + id,
                              .op_type = std::string(store::op::create_customer),
                              .idempotency_key = "customer:" + id,
                              .payload = json::to_string(json::Value(std::move(payload))),
                              .event_at = now,
                              .entity_type = std::string(kCustomerRowType),
                              .entity_id = id};
  session::stamp_entry(entry, stamp);

  // The command and the row in one commit: a customer the server will make is always shown here.
  auto written = store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
        // An error returned from here or from the row insert fails the whole transaction, so
        // neither the command nor the row remains alone.
        if (auto q = store::outbox_insert(locked, entry); !q) return fail(std::move(q.error()));
        // The row is written with sequence 0. If a row with this id is already there, it is kept
        // as it is and the insert is no error.
        auto inserted = locked.conn().execute(
            "INSERT INTO sync_rows(type,id,branch_id,seq,data) VALUES(?1,?2,?3,0,?4) "
            "ON CONFLICT(branch_id,type,id) DO NOTHING",
            kCustomerRowType, id, *branch, json::to_string(row_value));
        if (!inserted) return fail(sqlite::to_velto_error(inserted.error()));
        views = store::views_for_op_type(store::op::create_customer);
        return {};
      });
  if (!written) return fail(std::move(written.error()));
  // The context is read after the commit, so it finds the command just queued and the returned
  // view is marked as pending.
  auto view = customer_view_from_row(customer_view_context(store, session, std::move(locale)), row_value);
  return std::move(*view);  // the row holds a text id and name
}

// Either the attach or the view capability is enough. With attach alone the views carry only the
// masked phone; with neither, the error names the view capability.
Result<std::vector<CustomerView>> search_customers(store::Store& store, const session::SessionSlot& session,
                                                   std::string locale, std::string_view query) {
  if (!session::core_can(session, kAttachCapability)) {
    if (auto allowed = require_customer_capability(session, kViewCapability); !allowed) return fail(allowed.error());
  }
  auto branch = session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  const std::vector<json::Value> rows =
      ranked_customer_rows(store, *branch, read_customer_query(query), kSearchLimit);
  const CustomerViewContext context = customer_view_context_of_rows(store, session, std::move(locale), rows);
  std::vector<CustomerView> views;
  for (const json::Value& row : rows) {
    // A row that gives no view is skipped, so fewer than kSearchLimit views may come back even
    // when more rows would match.
    if (auto view = customer_view_from_row(context, row)) views.push_back(std::move(*view));
  }
  return views;
}

Result<std::optional<CustomerView>> customer_by_id(store::Store& store, const session::SessionSlot& session,
                                                   std::string locale, std::string_view id) {
  return view_of_found(store, session, std::move(locale), id, false);
}

Result<std::optional<CustomerView>> customer_for_member(store::Store& store, const session::SessionSlot& session,
                                                        std::string locale, std::string_view member_id) {
  return view_of_found(store, session, std::move(locale), member_id, true);
}

Result<std::optional<CustomerView>> order_customer(store::Store& store, const session::SessionSlot& session,
                                                   std::string locale, std::string_view order_id) {
  auto found = ledger::find_ledger_order_key(store, order_id);
  if (!found) return fail(std::move(found.error()));
  // An id the ledger does not know is used as the key itself, so an order that exists only locally
  // still finds its link and its open items.
  const std::string key = found->value_or(std::string(order_id));
  auto order = ledger_order_json(store, key);
  if (!order) return fail(std::move(order.error()));
  auto customer = order_customer_id(store, key, *order);
  if (!customer) return fail(std::move(customer.error()));
  if (!*customer) return std::optional<CustomerView>{};
  // The customer may be known while the branch holds no row for it; the result is then empty, just
  // as for an order without a customer.
  return customer_by_id(store, session, std::move(locale), **customer);
}

// The result runs parallel to order_ids: one entry for each, in the same order, with an empty
// string where no usable phone is found. The customer rows are read once and serve all the orders.
Result<std::vector<std::string>> order_phone_keys(store::Store& store, const session::SessionSlot& session,
                                                  const std::vector<std::string>& order_ids) {
  auto rows = branch_customer_rows(store, session);
  if (!rows) return fail(std::move(rows.error()));
  std::vector<std::string> keys(order_ids.size());
  // Who may not see a customer's phone does not find a sale by it either.
  if (!session::core_can(session, kViewCapability)) return keys;
  for (std::size_t i = 0; i < order_ids.size(); ++i) {
    auto found = ledger::find_ledger_order_key(store, order_ids[i]);
    if (!found) return fail(std::move(found.error()));
    const std::string key = found->value_or(order_ids[i]);
    auto order = ledger_order_json(store, key);
    if (!order) return fail(std::move(order.error()));
    std::optional<std::string> phone;
    // The phone given for the delivery comes before the customer's own, since it belongs to this
    // very order. The customer is looked up only when the delivery has none.
    if (const json::Value* delivery = *order ? (*order)->find("delivery") : nullptr; delivery != nullptr) {
      if (const std::string* p = text_member(*delivery, "customer_phone"); p != nullptr && !is_blank(*p)) phone = *p;
    }
    if (!phone) {
      auto customer = order_customer_id(store, key, *order);
      if (!customer) return fail(std::move(customer.error()));
      if (*customer) {
        if (const json::Value* row = find_customer_row(*rows, **customer)) {
          if (const std::string* p = text_member(*row, "phone"); p != nullptr && !is_blank(*p)) phone = *p;
        }
      }
    }
    // A phone that cannot be normalized gives an empty key; a bad delivery number is not replaced
    // by the customer's.
    if (phone) keys[i] = rules::normalize_phone(*phone).value_or(std::string());
  }
  return keys;
}

CustomerAddressView customer_address_view(const api::CustomerAddress& address) {
  auto trimmed = [](const json::Maybe<std::string>& v) -> std::optional<std::string> {
    if (!v.has_value()) return std::nullopt;
    return rules::opt_text_owned(std::string_view(v.value()));
  };
  CustomerAddressView view{.id = address.id.to_string(), .use_count = address.use_count};
  view.label = trimmed(address.label);
  view.notes = trimmed(address.delivery_notes);
  // The order of this list is the order in the finished line, from the place name down to the
  // landmark.
  for (const auto* part :
       {&address.place_name, &address.unit_number, &address.floor, &address.address_line, &address.landmark}) {
    if (auto text = trimmed(*part)) {
      // The separator goes in only once the line has text, so empty parts leave no gap: place
      // "Tower" and floor "3" alone give "Tower · 3".
      if (!view.address.empty()) view.address += " \u00b7 ";
      view.address += *text;
    }
  }
  return view;
}

Result<std::vector<CustomerAddressView>> customer_addresses(const session::SessionSlot& session,
                                                            const api::CheckoutCloud& cloud, Sleeper& sleeper,
                                                            std::string_view locale, std::string_view customer_id) {
  if (auto allowed = require_customer_capability(session, kAddressesCapability); !allowed) return fail(allowed.error());
  auto snapshot = session.snapshot();
  // A missing snapshot counts as offline. This comes before the id check, so a malformed id given
  // while offline is reported as offline.
  if (!snapshot || !snapshot->online) {
    return fail(VeltoError::offline(text::catalog_lookup(locale, "customers.addresses_offline")));
  }
  // The id becomes a path segment: only a UUID, in its canonical form, is sent.
  const auto id = Uuid::parse(customer_id);
  if (!id) return fail(VeltoError::validation("customer_id", "not a customer id"));
  const std::string canonical = id->to_string();
  // The stop token is handed on to the request, so that the bounded call can ask it to end.
  auto addresses = net::bounded_server_call(
      sleeper, [&](std::stop_token stop) { return cloud.customer_addresses(canonical, std::move(stop)); });
  if (!addresses) return fail(std::move(addresses.error()));
  std::vector<CustomerAddressView> views;
  for (const api::CustomerAddress& a : *addresses) views.push_back(customer_address_view(a));
  return views;
}

}  // namespace velto::customers
