#include "core/checkout/create_order.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "api/models/field_writers.h"
#include "api/models/queued_commands.h"
#include "base/json/record.h"
#include "base/json/writer.h"
#include "base/sqlite/db_error.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_meta.h"
#include "core/cart/discount_acts.h"
#include "core/cart/kitchen_notes.h"
#include "core/cart/line_names.h"
#include "core/cart/reward_line_input.h"
#include "core/cart/staff_drinks.h"
#include "core/checkout/order_ref.h"
#include "core/checkout/sale_cart.h"
#include "core/combos/combo_texts.h"
#include "core/checkout/order_request_pieces.h"
#include "core/checkout/payment_method_views.h"
#include "core/customers/loyalty_program.h"
#include "core/customers/settle_customer.h"
#include "core/ledger/local.h"
#include "core/ledger/projection.h"
#include "core/ledger/staff_drink.h"
#include "core/ledger_ops/local_receipt.h"
#include "core/loyalty/loyalty_lookup.h"
#include "core/loyalty/reward_board.h"
#include "core/menu/payment_methods.h"
#include "core/menu/shared_menu.h"
#include "core/print/time_format.h"
#include "core/session/approval_use.h"
#include "core/session/branch_settings.h"
#include "core/store/kv.h"
#include "core/store/names.h"
#include "core/store/op_views.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "core/text/catalog.h"
#include "core/tables/held_order_table.h"
#include "core/till/current_till.h"
#include "core/session/device_code.h"
#include "core/staff/staff_pool.h"
#include "rules/business_date.h"
#include "rules/deal.h"
#include "rules/text.h"

namespace velto::checkout {
namespace {

std::string_view context_of(const TableId& table) { return table ? std::string_view(*table) : ""; }

// Refuses a method the catalog has active but the branch does not offer; unknown ids pass here.
// `offered` holds what the branch offers once the first such method needed it: the lists are read
// at most once per charge, over the catalog the charge has loaded.
Result<void> check_offered(const ChargeContext& context, std::span<const menu::CachedPaymentMethod> methods,
                           std::optional<std::vector<std::string>>& offered, std::string_view id) {
  if (id.empty()) return {};
  const bool active_in_catalog = std::ranges::any_of(
      methods, [&](const menu::CachedPaymentMethod& m) { return m.is_active && m.id.to_string() == id; });
  if (!active_in_catalog) return {};
  if (!offered) {
    auto read = menu::offered_payment_method_ids(context.cart.store, methods,
                                                 payment_scope_ids(context.session, context.lan_device_id));
    if (!read) return fail(std::move(read.error()));
    offered = std::move(*read);
  }
  if (std::ranges::find(*offered, id) == offered->end()) {
    return fail(payment_method_unavailable_error());
  }
  return {};
}

// The loyalty check of the redemptions: the cart's reward lines as they stand, read under the store
// lock only (the cart lock is taken after this network wait).
Result<void> check_rewards(const ChargeContext& context, const CheckoutInput& input, const TableId& table) {
  if (!context.loyalty) return fail(VeltoError::validation("loyalty", "a reward can only be redeemed online"));
  auto views = [&] {
    auto locked = context.cart.store.store_lock();
    return cart::cart_lines_with_notes(cart::cart_conn(locked), context_of(table));
  }();
  if (!views) return fail(std::move(views.error()));
  const std::vector<cart::RewardLineInput> lines = cart::reward_candidate_lines(*views);
  const ChargeLoyalty& loyalty = *context.loyalty;
  const loyalty::LoyaltyCallContext call{context.cart.session, *loyalty.cloud, loyalty.sleeper, context.locale};
  return loyalty::check_loyalty_redemptions(
      call, [&] { return customers::read_loyalty_program(context.cart.store, context.cart.session); },
      input.loyalty_member_id, lines, input.redemptions);
}

// The first notice of the re-pricing of the cart's staff drinks, when one was dropped.
std::optional<std::string> reprice_staff_drinks(const ChargeContext& context, const TableId& table) {
  std::vector<std::string> notices = cart::recompute_staff_drink_comps(context.cart, context_of(table));
  if (notices.empty()) return std::nullopt;
  return std::move(notices.front());
}

// Under the cart lock, outside the store lock: the discount act's decision; the approval it passed
// with, or none when the act needs none; a refusal is the forbidden error on "discount".
Result<std::optional<api::ApprovalView>> check_discount(const ChargeContext& context, const TableId& table,
                                                        const rules::CapabilityRequest& request) {
  store::Store& store = context.cart.store;
  std::optional<api::ApprovalView> given;
  auto text = store.kv_get(cart::cart_key(cart::entry::discount_approval, context_of(table)));
  if (!text) return fail(std::move(text.error()));
  if (*text && !(*text)->empty()) {
    if (auto approval = json::from_json<api::ApprovalView>(**text)) given = std::move(*approval);
  }
  auto sale = [&] {
    auto locked = store.store_lock();
    return cart::load_cart_sale_id(cart::cart_conn(locked), context_of(table));
  }();
  if (!sale) return fail(std::move(sale.error()));
  return session::gate_act(context.cart.session, store, cart::discount_act(request, context_of(table), *sale), given,
                           "discount", context.locale);
}

// Held lock: records the approval the discount passed with as spent on this cart's act.
Result<void> record_discount_approval(const ChargeContext& context, const store::StoreLock& locked,
                                      const TableId& table, const api::ApprovalView& approval) {
  auto sale = cart::load_cart_sale_id(cart::cart_conn(locked), context_of(table));
  if (!sale) return fail(std::move(sale.error()));
  return session::record_approval_use(locked.conn(), approval, cart::discount_act({}, context_of(table), *sale),
                                      locked.clock(), "discount", context.locale);
}

// Held lock: who started the cart when that is another user than the signed-in one (kept as the
// payload's "started_by"), with that user's approval (it replaces the discount's).
Result<std::optional<std::pair<std::string, std::optional<api::ApprovalView>>>> cart_owner_stamp(
    const ChargeContext& context, const store::StoreLock& locked, const TableId& table) {
  auto owner = cart::load_cart_owner(cart::cart_conn(locked), context_of(table));
  if (!owner) return fail(std::move(owner.error()));
  if (!*owner || (context.session && (*owner)->user_id == context.session->user_id)) {
    return std::optional<std::pair<std::string, std::optional<api::ApprovalView>>>{};
  }
  return std::optional(std::pair((*owner)->user_id, (*owner)->approval));
}

// The staff pool of a sale with staff drinks: the branch's settings and its business date.
Result<StaffPoolFacts> read_staff_pool(const ChargeContext& context) {
  auto read = session::read_branch_settings(context.cart.store, context.cart.session, session::kStaffPoolSettings);
  if (!read) return fail(std::move(read.error()));
  StaffPoolFacts facts;
  if (read->value) facts.settings = cart::parse_staff_pool_settings(*read->value);
  const rules::LocalDate day = rules::local_date_in(print::branch_tz(context.cart.store), context.now);
  facts.business_date = fmt::format("{:04}-{:02}-{:02}", day.year, day.month, day.day);
  return facts;
}

// The later of the open items of the till's own command and of the customer's creation.
Result<std::optional<std::int64_t>> dependency_of(const store::StoreLock& locked, std::string_view till_id,
                                                  const json::Maybe<Uuid>& customer) {
  auto till_seq = store::outbox_open_seq_of(locked, till_id);
  if (!till_seq) return fail(std::move(till_seq.error()));
  std::optional<std::int64_t> customer_seq;
  if (customer.has_value()) {
    auto seq = store::outbox_open_seq_of(locked, "customer:" + customer.value().to_string());
    if (!seq) return fail(std::move(seq.error()));
    customer_seq = *seq;
  }
  if (!*till_seq) return customer_seq;
  if (!customer_seq) return *till_seq;
  return std::max(**till_seq, *customer_seq);
}

// What the transaction hands back beside the order.
struct Charged {
  PreparedOrder order;
  std::int64_t seq = 0;
  StaffDrinkRecords drinks;
};

// What steps 1 to 7 leave for the cart's part of a charge.
struct SaleStart {
  std::string till_id;
  std::string verification;  // the till's: "lan", "server" or "unverified"
  std::vector<menu::CachedPaymentMethod> methods;
  SaleSettings sale;
  std::string device_code;
  std::optional<Uuid> user;  // the signed-in user, when an id
};

// Steps 1 to 7, before the cart lock: each refusal writes nothing. `input` takes the reconciled
// customer.
Result<SaleStart> start_sale(const ChargeContext& context, const TableId& table_id, CheckoutInput& input) {
  store::Store& store = context.cart.store;
  // 1. Session.
  const std::optional<session::SessionSnapshot>& session = context.session;
  if (!session) return fail(VeltoError::unauthenticated("not signed in"));
  if (!session->branch_id) return fail(VeltoError::validation("branch_id", "session has no branch"));
  // 2. Till.
  auto till = till::current_till(store);
  if (!till) return fail(std::move(till.error()));
  if (!*till || !(*till)->is_open) return fail(VeltoError::validation("shift", "no open shift"));
  SaleStart out;
  out.till_id = (*till)->id;
  out.verification =
      (*till)->verification == "lan" || (*till)->verification == "server" ? (*till)->verification : "unverified";
  // 3. Customer.
  {
    customers::SaleCustomer ids =
        customers::reconcile_sale_customer(store, context.cart.session, input.customer_id, input.loyalty_member_id);
    input.customer_id = std::move(ids.customer_id);
    input.loyalty_member_id = std::move(ids.member_id);
  }
  // 4. Rewards: the one network wait, before the cart lock.
  if (!input.redemptions.empty()) {
    if (auto ok = check_rewards(context, input, table_id); !ok) return fail(std::move(ok.error()));
  }
  // 5. Methods the branch offers.
  auto methods = menu::load_payment_methods_catalog(store);
  if (!methods) return fail(std::move(methods.error()));
  std::optional<std::vector<std::string>> offered;
  if (auto ok = check_offered(context, *methods, offered, input.payment_method_id); !ok) {
    return fail(std::move(ok.error()));
  }
  for (const auto& [leg, amount] : input.splits) {
    if (auto ok = check_offered(context, *methods, offered, leg); !ok) return fail(std::move(ok.error()));
  }
  if (input.tip_method_id) {
    if (auto ok = check_offered(context, *methods, offered, *input.tip_method_id); !ok) {
      return fail(std::move(ok.error()));
    }
  }
  out.methods = std::move(*methods);
  // 6. Staff drinks: re-priced once the cart is read under its lock (create_order_from_cart), so
  // a cart without one is read once.
  // 7. Time, locale and this terminal's ids.
  out.sale = SaleSettings{.branch_id = *session->branch_id,
                          .till_id = out.till_id,
                          .locale = context.locale,
                          .created_at = context.now.to_rfc3339(),
                          .tax_rate = session->tax_rate,
                          .service_charge_rate = 0,  // a cart sale carries no service charge
                          .tax_inclusive = session->tax_inclusive,
                          .service_charge_taxable = session->service_charge_taxable};
  out.device_code = session::ensure_device_code(store);
  if (auto id = Uuid::parse(session->user_id)) out.user = *id;
  return out;
}

// The discount decided on the built order (under the cart lock, before the write): the approval
// it needs, stamped on the request and the command; none when it needs none.
Result<std::optional<api::ApprovalView>> decide_discount(const ChargeContext& context, const TableId& table_id,
                                                         const SaleStart& start, PreparedOrder& built,
                                                         api::CheckoutCommand& command) {
  if (!built.request.discount_kind.has_value()) return std::optional<api::ApprovalView>();
  const auto& req = built.request;
  const std::optional<rules::CapabilityRequest> act = rules::parse_discount_kind(
      req.discount_kind.value(),
      req.discount_amount.has_value() ? std::optional<std::int64_t>(req.discount_amount.value()) : std::nullopt,
      req.discount_percent_bps.has_value() ? std::optional<std::int64_t>(req.discount_percent_bps.value())
                                           : std::nullopt);
  if (!act) return std::optional<api::ApprovalView>();
  auto approval = check_discount(context, table_id, *act);
  if (!approval) return fail(std::move(approval.error()));
  if (start.user) built.request.discount_applied_by = *start.user;
  if (!*approval) return std::optional<api::ApprovalView>();
  if (auto id = Uuid::parse((*approval)->id)) built.request.discount_approval_id = *id;
  command.approval = json::to_value(**approval);
  return std::move(*approval);
}

// The one immediate transaction: the approval spent, the cart's owner stamped, the day's number,
// the order, its rows and its item, the held order completed and the cart reset.
Result<Charged> write_charge(const ChargeContext& context, const TableId& table_id, const SaleStart& start,
                             const CartForSale& cart, const PreparedOrder& built, api::CheckoutCommand& command,
                             const std::optional<api::ApprovalView>& discount_approval,
                             const StaffPoolFacts& staff_pool) {
  const session::SessionSnapshot& session = *context.session;
  const std::string& device_id = context.lan_device_id;
  return store::write_in_store_tx(
      context.cart.store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<Charged> {
        Charged out{.order = built};
        PreparedOrder& order = out.order;
        if (discount_approval) {
          if (auto ok = record_discount_approval(context, locked, table_id, *discount_approval); !ok) {
            return fail(std::move(ok.error()));
          }
        }

        // Another user's cart.
        {
          auto owner = cart_owner_stamp(context, locked, table_id);
          if (!owner) return fail(std::move(owner.error()));
          if (*owner) {
            command.started_by = (*owner)->first;
            if ((*owner)->second) command.approval = json::to_value(*(*owner)->second);
          }
        }
        // With no approval yet, a staff drink's approval is the sale's.
        if (!command.approval && cart.staff_approval) command.approval = json::to_value(*cart.staff_approval);

        // The day's number, inside this transaction.
        auto ref =
            new_order_ref(locked.conn(), start.sale.created_at, start.device_code, store::utc_stamp(locked.clock()));
        if (!ref) return fail(std::move(ref.error()));
        if (*ref) {
          apply_order_ref(order, **ref, start.device_code);
          auto number = api::to_minor32((*ref)->number, "order_number");
          if (!number) return fail(std::move(number.error()));
          order.request.order_number = *number;
          command.device = api::OrderDeviceStamp{device_id, start.device_code, (*ref)->number, start.verification};
        }

        auto drinks = staff_drink_records_for_order(locked.conn(), order, start.till_id, device_id, staff_pool);
        if (!drinks) return fail(std::move(drinks.error()));
        out.drinks = std::move(*drinks);

        command.request = order.request;
        auto depends_on = dependency_of(locked, start.till_id, order.request.customer_id);
        if (!depends_on) return fail(std::move(depends_on.error()));

        store::NewOutboxEntry item;
        item.id = order.local_order_id;
        item.op_type = std::string(store::op::create_order);
        item.idempotency_key = order.local_order_id;
        item.payload = json::to_json(command, json::KeyOrder::byte);  // the text its value prints
        item.event_at = start.sale.created_at;
        item.depends_on_seq = *depends_on;
        item.user_id = session.user_id.empty() ? std::nullopt : std::optional(session.user_id);
        item.clock_offset_ms = context.clock_offset_ms;
        item.till_id = start.till_id;
        item.entity_type = std::string(ledger::kOrder);
        item.entity_id = order.local_order_id;

        json::Value record = ledger::project_local_order(command, order.local_order_id, session.user_id,
                                                         session.display_name, start.methods);
        // The receipt goes into the stored text only: the row's columns never read it.
        const std::string text = ledger_ops::local_order_text(record, order.receipt);
        const ledger::LedgerConn db{locked.conn(), locked.clock()};
        auto seq = ledger::ledger_append_local_order(db, item, record, text);
        if (!seq) return fail(std::move(seq.error()));
        out.seq = *seq;
        for (const json::Value& row : out.drinks.rows) {
          if (auto ok = ledger::upsert_staff_drink_row(db, row, "local"); !ok) return fail(std::move(ok.error()));
        }
        if (auto ok = tables::complete_charged_held_order(locked, context.floor, table_id, views); !ok) {
          return fail(std::move(ok.error()));
        }
        if (auto ok = cart::clear_cart_state(cart::cart_conn(locked), context_of(table_id)); !ok) {
          return fail(std::move(ok.error()));
        }
        for (std::string& v : store::views_for_op_type(store::op::create_order)) views.push_back(std::move(v));
        if (!out.drinks.rows.empty()) {
          for (std::string& v : store::views_for_op_type(store::op::record_staff_drink)) views.push_back(std::move(v));
        }
        return out;
      });
}

// After the commit: the reply; nothing here may fail the call.
ChargedSale charged_sale(const ChargeContext& context, Charged& charged) {
  const session::SessionSnapshot& session = *context.session;
  ChargedSale sale{.receipt = std::move(charged.order.receipt), .staff_drink_rows = std::move(charged.drinks.rows)};
  api::ReceiptView& receipt = sale.receipt;
  if (auto status = store::outbox_status_of(context.cart.store, charged.seq); status && *status) {
    receipt.queued_offline = **status == "pending";
  }
  if (!rules::trim_white_space(session.display_name).empty()) receipt.teller_name = session.display_name;
  if (charged.drinks.day) receipt.staff_notice = staff_pool_done_notice(*charged.drinks.day, context.locale);
  return sale;
}

}  // namespace

Result<StaffDrinkRecords> staff_drink_records_for_order(sqlite::Connection& conn, PreparedOrder& order,
                                                        std::string_view till_id, std::string_view device_id,
                                                        const StaffPoolFacts& pool) {
  StaffDrinkRecords out;
  if (order.staff_drinks.empty()) return out;
  api::CreateOrderRequest& req = order.request;
  const std::string branch_id = req.branch_id.to_string();
  auto taken = staff::staff_drinks_used_on(conn, branch_id, pool.business_date);
  if (!taken) return fail(std::move(taken.error()));
  constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
  std::int64_t used = *taken;
  for (const cart::StaffDrinkLine& line : order.staff_drinks) {
    if (line.position >= req.items.size() || !req.items[line.position].staff_drink.has_value()) continue;
    api::OrderItemInput& item = req.items[line.position];
    api::StaffDrinkLine& mark = item.staff_drink.value();
    const std::string item_id = item.menu_item_id.has_value() ? item.menu_item_id.value().to_string() : std::string();
    const std::int64_t quantity = std::clamp<std::int64_t>(item.quantity, 1, kI32Max);
    const bool overspent = staff::judge_staff_units(pool.settings, pool.business_date, item_id, mark.note,
                                                    static_cast<std::int32_t>(used), quantity)
                               .over_allowance;
    mark.overspent = overspent;
    json::Object row;
    // The row is the drink the order line names, so the server's answer finds it by that id.
    row.set("id", json::Value(mark.id.to_string()));
    row.set("branch_id", json::Value(branch_id));
    row.set("till_id", json::Value(till_id));
    row.set("order_id", json::Value(order.local_order_id));
    row.set("menu_item_id", item.menu_item_id.has_value() ? json::Value(item_id) : json::Value());
    row.set("item_name", line.position < order.receipt.lines.size()
                             ? json::Value(order.receipt.lines[line.position].name)
                             : json::Value(""));
    row.set("size_label", item.size_label.has_value() ? json::Value(item.size_label.value()) : json::Value());
    row.set("quantity", json::Value(quantity));
    row.set("note", json::Value(mark.note));
    row.set("allowance_at_record", json::Value(std::int64_t{pool.settings.daily_allowance}));
    row.set("used_before", json::Value(used));
    row.set("overspent", json::Value(overspent));
    row.set("overspent_on_replay", json::Value(false));
    row.set("comp_minor", json::Value(line.free_minor));
    row.set("extras_minor", json::Value(std::max<std::int64_t>(line.total_minor - line.free_minor, 0)));
    row.set("device_id", json::Value(device_id));
    row.set("recorded_at", json::Value(order.receipt.created_at));
    row.set("business_date", json::Value(pool.business_date));
    out.rows.emplace_back(std::move(row));
    used = std::min(used + quantity, kI32Max);
    out.day = rules::new_allowance_tally(pool.business_date, pool.settings.daily_allowance,
                                         static_cast<std::int32_t>(used));
  }
  return out;
}

std::string staff_pool_done_notice(const rules::StaffPoolDay& day, std::string_view locale) {
  std::string_view key = "staff_pool.done_none_left";
  std::int32_t count = 0;
  if (day.over >= 1) {
    key = "staff_pool.done_over";
    count = day.over;
  } else if (day.remaining != 0) {
    key = "staff_pool.done_left";
    count = day.remaining;
  }
  const std::pair<std::string_view, std::string> values[] = {{"{count}", std::to_string(count)}};
  return combos::fill_placeholders(text::catalog_lookup(locale, key), values);
}

menu::PaymentScopeIds payment_scope_ids(const std::optional<session::SessionSnapshot>& session,
                                        std::string device_id) {
  menu::PaymentScopeIds ids;
  if (session) {
    ids.branch_id = session->branch_id.value_or("");
    ids.user_id = session->user_id;
  }
  ids.device_id = std::move(device_id);
  return ids;
}

Result<ChargedSale> create_order_from_cart(const ChargeContext& context, const TableId& table_id, CheckoutInput input) {
  auto start = start_sale(context, table_id, input);
  if (!start) return fail(std::move(start.error()));

  // The cart read, the order and its writes, all under the cart lock.
  auto cart_guard = context.cart.lock.lock();
  const auto read_cart = [&] {
    auto locked = context.cart.store.store_lock();
    return read_cart_for_sale(cart::cart_conn(locked), context_of(table_id));
  };
  Result<CartForSale> cart = read_cart();
  if (!cart) return fail(std::move(cart.error()));
  // A cart with a staff drink is re-priced first (a change of the cart under its own hold of the
  // lock, which is not re-entrant) and read again; a mark the re-pricing drops refuses the sale.
  if (std::any_of(cart->lines.begin(), cart->lines.end(),
                  [](const cart::CartLineView& line) { return line.staff_drink.has_value(); })) {
    cart_guard.unlock();
    if (std::optional<std::string> notice = reprice_staff_drinks(context, table_id)) {
      return fail(VeltoError::validation("staff_drink", *notice));
    }
    cart_guard.lock();
    cart = read_cart();
    if (!cart) return fail(std::move(cart.error()));
  }
  // The receipt speaks the sale's language, as the sale's panel and a reprint do: its lines and
  // deals named from that language's menu (a menu that cannot be read leaves the names they were
  // added with).
  auto sale_menu = menu::load_menu_items(context.cart.menu, start->sale.locale, context.cart.menu_sources);
  const menu::SharedMenu* named_by = sale_menu && *sale_menu ? sale_menu->get() : nullptr;
  if (named_by) {
    std::vector<cart::CartLineView> named = cart->lines;
    cart::name_lines_from_menu(named, *named_by);
    cart->receipt_lines = std::move(named);
  }
  auto built = build_order_from_cart(*cart, input, start->sale, start->methods);
  if (!built) return fail(std::move(built.error()));
  if (named_by) {
    // The receipt's deals stand in the cart's order.
    for (std::size_t i = 0; i < cart->deals.size() && i < built->receipt.deals.size(); ++i) {
      for (const rules::DealView& deal : named_by->deals) {
        if (deal.id == cart->deals[i].deal_id && !deal.name.empty()) built->receipt.deals[i].name = deal.name;
      }
    }
  }
  api::CheckoutCommand command;
  auto discount_approval = decide_discount(context, table_id, *start, *built, command);
  if (!discount_approval) return fail(std::move(discount_approval.error()));

  // The staff pool, for a sale with staff drinks: read here, counted inside the transaction.
  StaffPoolFacts staff_pool{{}, start->sale.created_at.substr(0, 10)};
  if (!built->staff_drinks.empty()) {
    auto facts = read_staff_pool(context);
    if (!facts) return fail(std::move(facts.error()));
    staff_pool = std::move(*facts);
  }

  auto charged = write_charge(context, table_id, *start, *cart, *built, command, *discount_approval, staff_pool);
  cart_guard.unlock();
  if (!charged) return fail(std::move(charged.error()));
  // The sale is stored and queued: nothing below may fail the call.
  return charged_sale(context, *charged);
}

}  // namespace velto::checkout
