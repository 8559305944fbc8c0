/*
 * Brings a peer's log entry into this terminal's store: the event's own effect on the kitchen
 * cache, staff drinks or table status, then the attached command, queued as a mirror item and, for
 * sales, refunds, cash movements, settlements and voids, laid into the local ledger. Both entry
 * points run prepare first, because it reads through the store without a held lock, then do the
 * writes under one lock in one immediate transaction, and call tell only after the commit with the
 * lock released. apply_relayed logs the entry in that same transaction, while apply_offered takes
 * one already logged and forgets it on failure.
 */
#include "core/lansync/peer_apply.h"

#include <algorithm>
#include <set>

#include "api/models/queued_commands.h"
#include "base/json/reader.h"
#include "base/json/record.h"
#include "base/json/writer.h"
#include "base/sqlite/db_error.h"
#include "base/sqlite/transaction.h"
#include "base/time/datetime.h"
#include "base/uuid.h"
#include "core/lansync/json_fields.h"
#include "core/lansync/lan_log.h"
#include "core/lansync/peer_rows.h"
#include "core/ledger/local.h"
#include "core/ledger/overlay.h"
#include "core/ledger/peer_settle.h"
#include "core/ledger/projection.h"
#include "core/ledger/rows.h"
#include "core/ledger/settled_bill.h"
#include "core/ledger/staff_drink.h"
#include "core/menu/payment_methods.h"
#include "core/store/lan_keys.h"
#include "core/store/op_views.h"
#include "core/store/outbox.h"
#include "core/tables/floor_commands.h"
#include "core/tables/floor_plan.h"
#include "core/tables/kitchen_ticket.h"
#include "core/tables/open_tickets.h"
#include "core/store/names.h"

namespace velto::lansync {
namespace {

using json::Value;
using tables::KdsTicketView;

// Gives a JSON null for a missing or non-text member, so a projection built with it has the key
// either way.
Value text_or_null(const Value* v, std::string_view key) {
  const std::string* s = text_of(v, key);
  return s != nullptr ? Value(*s) : Value();
}
// A JSON integer within signed 64 bits, else 0.
std::int64_t int_rule(const Value* v, std::string_view key) {
  const Value* m = v != nullptr ? v->find(key) : nullptr;
  return m != nullptr && m->is_i64() ? *m->as_i64() : 0;
}

void append_views(std::vector<std::string>& views, std::vector<std::string> more) {
  views.insert(views.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// ---- the kitchen LAN cache ----

void mark_bumped(std::vector<KdsTicketView>& tickets, std::string_view item_id, bool bumped) {
  // The flag is set on every ticket that holds the item, and the statuses are then worked out
  // again for all tickets, even when no line matched.
  for (KdsTicketView& t : tickets) {
    for (auto& item : t.items) {
      if (item.id == item_id) item.bumped = bumped;
    }
  }
  for (KdsTicketView& t : tickets) {
    if (t.status == "voided") continue;
    // The emptiness test matters because all_of is true for an empty range, which would make a
    // ticket without lines "ready". With two lines, bumping one leaves the ticket "firing",
    // bumping the second makes it "ready", and unbumping either returns it to "firing".
    const bool all = !t.items.empty() && std::all_of(t.items.begin(), t.items.end(), [](const auto& i) { return i.bumped; });
    t.status = all ? "ready" : "firing";
  }
}

// Reads the whole cached ticket list, changes it in memory and writes it back under the held lock.
// Data that cannot be read counts as success with nothing changed, so the entry stays logged and
// its command is still mirrored.
Result<void> apply_kitchen(const store::StoreLock& locked, const LogEntry& e, std::vector<std::string>& views) {
  std::vector<KdsTicketView> tickets;
  if (e.event_type == "kitchen.fired") {
    auto ticket = tables::decode_lan_kitchen_ticket(e.data);
    if (!ticket) return {};
    // The line ids are copied out first, because the ticket is moved into the list before they are
    // used.
    std::vector<std::string> item_ids;
    for (const auto& item : ticket->items) item_ids.push_back(item.id);
    tickets = tables::read_lan_kitchen_cache(locked);
    auto same = std::find_if(tickets.begin(), tickets.end(), [&](const KdsTicketView& t) { return t.id == ticket->id; });
    // A ticket already cached under this id is replaced whole, so a round that comes twice does
    // not show twice.
    if (same != tickets.end()) {
      *same = std::move(*ticket);
    } else {
      tickets.push_back(std::move(*ticket));
    }
    // A bump can be logged before the round it belongs to arrives, when there is no line here to
    // mark. The logged toggle of each line is therefore laid over the new ticket; without this, a
    // line bumped earlier would come back as the ticket's data has it.
    for (const std::string& id : item_ids) {
      auto toggle = locked.conn().query_optional<std::string>("SELECT event_type FROM lan_log WHERE key=?1",
                                                              std::string(store::kLineTogglePrefix) + id);
      if (toggle && *toggle) mark_bumped(tickets, id, **toggle == "kitchen.item_bumped");
    }
  } else {
    auto data = json::parse(e.data);
    const std::string* item = data ? text_of(&*data, "item_id") : nullptr;
    if (item == nullptr) return {};
    tickets = tables::read_lan_kitchen_cache(locked);
    mark_bumped(tickets, *item, e.event_type == "kitchen.item_bumped");
  }
  if (auto w = tables::write_lan_kitchen_cache(locked, tickets, locked.store().now_stamp()); !w) return w;
  views.emplace_back("kitchen");
  return {};
}

Result<void> apply_staff_drink(const store::StoreLock& locked, const LogEntry& e, std::vector<std::string>& views) {
  auto drink = json::parse(e.data);
  if (!drink) return {};
  const std::string* id = text_of(&*drink, "id");
  if (id != nullptr) {
    // A server or local row wins over a peer's copy.
    auto origin = locked.conn().query_optional<std::string>("SELECT origin FROM ledger_staff_drinks WHERE id=?1", *id);
    if (!origin) return fail(sqlite::to_velto_error(origin.error()));
    // Success without a write, so the caller goes on to mirror the attached command. A missing
    // row, or one that came from a peer, is written by the upsert below.
    if (*origin && **origin != "peer") return {};
  }
  // The cast only drops const: the ledger connection is made from the lock already held, not from
  // a second one.
  store::StoreLock& held = const_cast<store::StoreLock&>(locked);
  if (auto w = ledger::upsert_staff_drink_row(ledger::ledger_conn(held), *drink, "peer"); !w) return w;
  append_views(views, store::views_for_op_type(store::op::record_staff_drink));
  return {};
}

// ---- mirrored commands ----

struct Command {
  // The whole parsed command; its "request" member is looked up inside this value, so the value
  // must outlive any Mirror made from it.
  Value object;
  std::string op;
  std::optional<std::string> teller_id;
  // Empty when the command names no teller or the teller is not in the cached bundle.
  std::string teller_name;
  std::vector<menu::CachedPaymentMethod> methods;
  // This terminal's stamp, taken once in prepare; it stands in wherever the command gives no time
  // of its own.
  std::string now;
  std::string origin;
  // A sale's: the branch's tax rate as this terminal holds it when the sale comes (kv "org_config",
  // the session's sales settings), the rate it was charged at; none when not held.
  std::optional<double> tax_rate;
};

// Builds the outbox item around the unchanged command text. Its id and idempotency key come from
// the command alone, so the same command gets the same pair each time: a "create_order" whose
// request key is K becomes "lanmirror:create_order:K" with key "create_order:K".
store::NewOutboxEntry mirror_item(const Command& c, const std::string& replay_op) {
  const Value& cmd = c.object;
  const Value* request = cmd.find("request");
  store::NewOutboxEntry item;
  item.op_type = store::op::lan_mirror;
  item.payload = replay_op;
  item.event_at = c.now;
  item.user_id = c.teller_id;
  // Bump and unbump share one key per line, with no operation in it: for line L1 both give
  // "kline:L1". The latest toggle can thus take the place of the one before instead of queuing
  // beside it.
  if (c.op == store::op::bump_kitchen_item || c.op == store::op::unbump_kitchen_item) {
    const std::string* item_id = text_of(&cmd, "item_id");
    const std::string key = item_id != nullptr ? *item_id : c.op;
    item.id = "lanmirror:kline:" + key;
    item.idempotency_key = "kline:" + key;
    // Only the terminal that queued a mirror item refreshes it.
    item.device_id = c.origin;
    return item;
  }
  // The first member found as text wins, so the order of this list is part of the key. A void
  // whose request has no key, reference or id of its own is keyed by its order_id. Reordering the
  // list would give a command already queued a different key.
  const std::string* key = nullptr;
  for (const auto& [object, name] : {std::pair{request, "idempotency_key"}, std::pair{request, "client_ref"},
                                     std::pair{request, "id"}, std::pair{&cmd, "item_id"},
                                     std::pair{&cmd, "order_id"}, std::pair{&cmd, "ticket_id"}}) {
    key = text_of(object, name);
    if (key != nullptr) break;
  }
  const std::string k = key != nullptr ? *key : c.op;
  item.id = "lanmirror:" + c.op + ":" + k;
  item.idempotency_key = c.op + ":" + k;
  // The command's own till comes before its request's, and shift_id is the last resort; with none
  // of them the item has no till.
  for (const auto& [object, name] : {std::pair{&cmd, "till_id"}, std::pair{request, "till_id"}, std::pair{&cmd, "shift_id"}}) {
    if (const std::string* till = text_of(object, name)) {
      item.till_id = *till;
      break;
    }
  }
  return item;
}

// The void of a logged "void_order" whose order is `okey` (or `server_id`), newest first.
Result<std::optional<ledger::VoidChange>> logged_void_of(sqlite::Connection& conn, std::string_view okey) {
  // The order is inside the command text, so each logged void is parsed and compared here. With
  // several voids of one order, the one with the latest sent_at_ms is returned.
  auto rows = conn.query_all<std::string>(
      "SELECT replay_op FROM lan_log WHERE event_type='order.voided' AND replay_op IS NOT NULL "
      "ORDER BY sent_at_ms DESC");
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  for (const std::string& text : *rows) {
    auto cmd = json::parse(text);
    if (!cmd) continue;
    const std::string* op = text_of(&*cmd, "op");
    const std::string* order = text_of(&*cmd, "order_id");
    if (op == nullptr || *op != store::op::void_order || order == nullptr || *order != okey) continue;
    const Value* request = cmd->find("request");
    ledger::VoidChange change;
    const std::string* at = text_of(request, "voided_at");
    // Left empty when the void gives no time; mirror_sale then fills in its own stamp.
    change.voided_at = at != nullptr ? *at : std::string();
    const std::string* reason = text_of(request, "reason");
    change.reason = reason != nullptr ? *reason : std::string(ledger::default_void_reason());
    if (const std::string* note = text_of(request, "note")) change.note = *note;
    return std::optional<ledger::VoidChange>(std::move(change));
  }
  return std::optional<ledger::VoidChange>{};
}

Result<void> queue_alone(const store::StoreLock& locked, const store::NewOutboxEntry& item) {
  auto q = store::outbox_insert(locked, item);
  if (!q) return fail(std::move(q.error()));
  return {};
}

// What every mirrored command's step reads.
// (Each step answers whether it moved the mirrored views: a command it cannot read is queued alone.)
struct Mirror {
  // The references and the request pointer borrow from apply_mirrored_command's arguments, so a
  // Mirror must not be kept beyond that call.
  const store::StoreLock& locked;
  ledger::LedgerConn lc;
  std::string_view branch_id;
  const Command& c;
  const Value* request;  // the command's request, or null
  std::string teller;
};

Result<bool> queued_alone(const store::StoreLock& locked, const store::NewOutboxEntry& item) {
  // The false tells apply_mirrored_command to stop there: no table is changed and no view is
  // reported.
  if (auto q = queue_alone(locked, item); !q) return fail(std::move(q.error()));
  return false;
}

// A void: queued alone, then laid over the sale it names when this terminal holds it.
Result<bool> mirror_void(const Mirror& mirror, store::NewOutboxEntry& item) {
  const std::string* order = text_of(&mirror.c.object, "order_id");
  // Finds the key under which the ledger holds the order the void names. None is not an error: the
  // void is only queued, and mirror_sale finds it in the log if the sale comes later.
  auto okey = ledger::ledger_order_okey(mirror.lc, order != nullptr ? *order : std::string());
  if (!okey) return fail(std::move(okey.error()));
  // The entity must be on the item before it is queued, since the insert takes the item as it
  // stands.
  if (*okey) {
    item.entity_type = store::row::order;
    item.entity_id = **okey;
  }
  if (auto q = queue_alone(mirror.locked, item); !q) return fail(std::move(q.error()));
  if (*okey) {
    ledger::VoidChange change;
    const std::string* at = text_of(mirror.request, "voided_at");
    change.voided_at = at != nullptr ? *at : mirror.c.now;
    const std::string* reason = text_of(mirror.request, "reason");
    change.reason = reason != nullptr ? *reason : std::string(ledger::default_void_reason());
    if (const std::string* note = text_of(mirror.request, "note")) change.note = *note;
    if (auto w = ledger::rewrite_with_local_intent(mirror.lc, store::row::order, **okey, change); !w)
      return fail(std::move(w.error()));
  }
  return true;
}

// A sale: its local projection, and a void relayed before it laid over it.
Result<bool> mirror_sale(const Mirror& mirror, store::NewOutboxEntry& item) {
  // Only the request is wrapped and read as a checkout command; the command's other members take
  // no part in the projection.
  json::Object wrapper;
  wrapper.set("request", mirror.request != nullptr ? *mirror.request : Value());
  auto command = json::from_value<api::CheckoutCommand>(Value(std::move(wrapper)));
  // Passing this test also shows that the request is there, which the direct lookups in it further
  // down rely on.
  if (!command || !command->request.idempotency_key.has_value()) return queued_alone(mirror.locked, item);
  const std::string okey = command->request.idempotency_key.value().to_string();
  item.entity_type = store::row::order;
  item.entity_id = okey;
  // Replaces the till mirror_item chose, which may be the command's own: a sale's till comes from
  // its request or is left unset.
  item.till_id = std::nullopt;
  if (const std::string* till = text_of(mirror.request, "till_id")) item.till_id = *till;
  Value projection = ledger::project_local_order(*command, okey, mirror.teller, mirror.c.teller_name, mirror.c.methods);
  // The rate the peer charged it at, which the service's copy may not name: its reprint prints it.
  if (mirror.c.tax_rate) projection.set("tax_rate_applied", Value(*mirror.c.tax_rate));
  // Copied over as the peer sent them; a null is skipped, so it does not overwrite what the
  // projection already has.
  for (std::string_view name : {"device_code", "order_number", "verification"}) {
    if (const Value* v = mirror.request->find(name); v != nullptr && !v->is_null())
      projection.set(std::string(name), *v);
  }
  // Must be read before the append, after which the row would be found in any case. A sale that
  // already had a row gets neither the logged void nor the peer check below.
  auto existed = ledger::ledger_row_state(mirror.lc, store::row::order, okey);
  if (!existed) return fail(std::move(existed.error()));
  if (auto a = ledger::ledger_append_local_order(mirror.lc, item, projection); !a) return fail(std::move(a.error()));
  if (!*existed) {
    // A void relayed live can come before its sale, which the catch-up brings later.
    auto logged = logged_void_of(mirror.locked.conn(), okey);
    if (!logged) return fail(std::move(logged.error()));
    if (*logged) {
      if ((*logged)->voided_at.empty()) (*logged)->voided_at = mirror.c.now;
      if (auto w = ledger::rewrite_with_local_intent(mirror.lc, store::row::order, okey, **logged); !w)
        return fail(std::move(w.error()));
    }
    // A failure here is passed up and fails the entry's whole transaction, taking the queued item
    // and the projected sale with it.
    if (auto k = check_peer_write(mirror.locked.conn(), mirror.branch_id, store::row::order, okey, projection); !k)
      return fail(std::move(k.error()));
  }
  return true;
}

// A refund: its projection under its client reference.
Result<bool> mirror_refund(const Mirror& mirror, store::NewOutboxEntry& item) {
  // The reference serves as both the refund's id and its ledger key. Having read it also means the
  // request exists, so it can be used directly below.
  const std::string* ref = text_of(mirror.request, "client_ref");
  if (ref == nullptr) return queued_alone(mirror.locked, item);
  const std::string* method = text_of(mirror.request, "method");
  const std::string m = method != nullptr ? *method : std::string();
  json::Object p;
  p.set("id", Value(*ref));
  p.set("client_ref", Value(*ref));
  p.set("order_id", text_or_null(mirror.request, "order_id"));
  p.set("till_id", text_or_null(mirror.request, "till_id"));
  // The amount is carried over as the JSON value it is, with 0 when missing; lines that are not an
  // array become an empty one.
  const Value* amount = mirror.request->find("amount");
  p.set("amount", amount != nullptr ? *amount : Value(0));
  p.set("method", Value(m));
  // Judged by this terminal's own cached payment methods, not by anything the peer says.
  p.set("is_cash", Value(menu::method_is_cash(mirror.c.methods, m)));
  p.set("reason", text_or_null(mirror.request, "reason"));
  p.set("note", text_or_null(mirror.request, "note"));
  p.set("issued_by_name", Value(mirror.c.teller_name));
  const std::string* at = text_of(mirror.request, "issued_at");
  p.set("issued_at", Value(at != nullptr ? *at : mirror.c.now));
  const Value* lines = mirror.request->find("lines");
  p.set("lines", lines != nullptr && lines->is_array() ? *lines : Value(json::Array{}));
  if (mirror.c.teller_id) p.set("issued_by", Value(*mirror.c.teller_id));
  item.entity_type = store::row::refund;
  item.entity_id = *ref;
  item.till_id = std::nullopt;
  if (const std::string* till = text_of(mirror.request, "till_id")) item.till_id = *till;
  Value projection(std::move(p));
  if (auto a = ledger::ledger_append_local_refund(mirror.lc, item, projection); !a) return fail(std::move(a.error()));
  if (auto k = check_peer_write(mirror.locked.conn(), mirror.branch_id, store::row::refund, *ref, projection); !k)
    return fail(std::move(k.error()));
  return true;
}

// A pay-in or pay-out: its projection under its client reference.
Result<bool> mirror_cash_movement(const Mirror& mirror, store::NewOutboxEntry& item) {
  const std::string* ref = text_of(mirror.request, "client_ref");
  if (ref == nullptr) return queued_alone(mirror.locked, item);
  const std::int64_t amount = int_rule(mirror.request, "amount");
  json::Object p;
  p.set("id", Value(*ref));
  p.set("client_ref", Value(*ref));
  // The till and the device come from the command itself here, while a refund's till comes from
  // its request.
  p.set("till_id", text_or_null(&mirror.c.object, "till_id"));
  p.set("amount", Value(amount));
  const std::string* kind = text_of(mirror.request, "kind");
  // Without a stated kind the sign decides: -500 is a "pay_out", while 500 and 0 are a "pay_in".
  // An amount that is not an integer was read as 0 and so falls to "pay_in" too.
  p.set("kind", Value(kind != nullptr ? *kind : std::string(amount < 0 ? "pay_out" : "pay_in")));
  p.set("corrects_id", text_or_null(mirror.request, "corrects_id"));
  p.set("note", text_or_null(mirror.request, "note"));
  p.set("moved_by_name", Value(mirror.c.teller_name));
  const std::string* at = text_of(mirror.request, "created_at");
  p.set("created_at", Value(at != nullptr ? *at : mirror.c.now));
  p.set("device_id", text_or_null(&mirror.c.object, "device_id"));
  if (mirror.c.teller_id) p.set("moved_by", Value(*mirror.c.teller_id));
  item.entity_type = store::row::cash_movement;
  item.entity_id = *ref;
  Value projection(std::move(p));
  if (auto a = ledger::ledger_local_cash_movement(mirror.lc, item, projection); !a) return fail(std::move(a.error()));
  if (auto k = check_peer_write(mirror.locked.conn(), mirror.branch_id, store::row::cash_movement, *ref, projection);
      !k)
    return fail(std::move(k.error()));
  return true;
}

// A settled bill: its sale projected from the bill this terminal holds.
Result<bool> mirror_settle(const Mirror& mirror, store::NewOutboxEntry& item) {
  // Builds a sale keyed by the ticket's id out of the payment in the command and the bill in the
  // synced ticket row. When that row is missing or unreadable, ticket stays null and the sale is
  // built from the payment alone.
  const std::string* ticket_id = text_of(&mirror.c.object, "ticket_id");
  if (ticket_id == nullptr) return queued_alone(mirror.locked, item);
  ledger::SettledTicket s;
  s.ticket_id = *ticket_id;
  const Value* splits = mirror.request != nullptr ? mirror.request->find("payment_splits") : nullptr;
  if (splits != nullptr && splits->is_array()) s.legs = ledger::peer_payment_splits(*splits->as_array());
  Value ticket;
  auto row = mirror.locked.conn().query_optional<std::string>(
      "SELECT data FROM sync_rows WHERE type='open_ticket' AND id=?1", *ticket_id);
  if (row && *row) {
    if (auto v = json::parse(**row)) ticket = std::move(*v);
  }
  std::int64_t total = 0;
  // Payment legs outrank a stated total: legs of 300 and 200 give 500 whatever total_amount says.
  // Without legs, peer_settle_amount gets the stated total, if it is an integer, and the held
  // ticket; if it yields nothing the total is 0.
  if (!s.legs.empty()) {
    for (const auto& leg : s.legs) total += leg.amount;
  } else {
    const Value* t = mirror.request != nullptr ? mirror.request->find("total_amount") : nullptr;
    total = ledger::peer_settle_amount(t != nullptr && t->is_i64() ? t->as_i64() : std::nullopt, ticket).value_or(0);
  }
  const Value* bill = ticket.find("bill");
  s.bill = ledger::bill_from_json(bill != nullptr ? *bill : Value(), total);
  const std::string* till = text_of(mirror.request, "till_id");
  s.till_id = till != nullptr ? *till : std::string();
  // The branch of the till it was charged on, else the branch these terminals share: a sale of no
  // branch is left out of every read of the branch's ledger.
  auto branch = mirror.locked.conn().query_optional<std::optional<std::string>>(
      "SELECT branch_id FROM ledger_tills WHERE id=?1", s.till_id);
  if (!branch) return fail(sqlite::to_velto_error(branch.error()));
  // The nested optionals tell apart a till not held here and one whose branch is NULL; both, like
  // an empty branch, fall back to the shared branch.
  s.branch_id = *branch && **branch && !(***branch).empty() ? ***branch : std::string(mirror.branch_id);
  const std::string* method = text_of(mirror.request, "payment_method");
  s.payment_method = method != nullptr ? *method : std::string();
  s.tip_amount = int_rule(mirror.request, "tip_amount");
  if (const std::string* tm = text_of(mirror.request, "tip_payment_method")) s.tip_payment_method = *tm;
  s.teller_id = mirror.teller;
  s.teller_name = mirror.c.teller_name;
  s.created_at = mirror.c.now;
  item.entity_type = store::row::order;
  item.entity_id = *ticket_id;
  item.till_id = s.till_id;
  Value projection = ledger::project_settled_ticket(s, mirror.c.methods);
  // Read before the append for the same reason as in mirror_sale: only a sale new to this ledger
  // goes through the peer check.
  auto existed = ledger::ledger_row_state(mirror.lc, store::row::order, *ticket_id);
  if (!existed) return fail(std::move(existed.error()));
  if (auto a = ledger::ledger_append_local_order(mirror.lc, item, projection); !a) return fail(std::move(a.error()));
  if (!*existed) {
    if (auto k = check_peer_write(mirror.locked.conn(), mirror.branch_id, store::row::order, *ticket_id, projection);
        !k)
      return fail(std::move(k.error()));
  }
  return true;
}

// A bill a peer settled or voided leaves its table here as the peer's own floor shows it: to be
// cleared once paid, free once voided, until the service's floor says otherwise. Another bill still
// at the table keeps it seated on the floor whatever the cached word.
Result<void> leave_bills_table(const store::StoreLock& locked, const Command& c) {
  std::string_view left;
  if (c.op == store::op::settle_open_ticket) {
    left = "dirty";
  } else if (c.op == store::op::void_open_ticket) {
    left = "free";
  } else {
    return {};
  }
  const std::string* ticket_id = text_of(&c.object, "ticket_id");
  // No ticket id, or no table known here for the ticket, is success: there is nothing to change,
  // and a failure would undo the mirrored command.
  if (ticket_id == nullptr) return {};
  const std::optional<std::string> table = tables::ticket_table_here(locked, *ticket_id);
  if (!table) return {};
  return tables::set_cached_table_status(locked, *table, left, c.now);
}

// Queues the command and runs the step for its operation. A failure anywhere is returned, so that
// the caller's transaction keeps none of it.
Result<void> apply_mirrored_command(const store::StoreLock& locked, std::string_view branch_id, const Command& c,
                                    const std::string& replay_op, std::vector<std::string>& views) {
  store::StoreLock& held = const_cast<store::StoreLock&>(locked);
  store::NewOutboxEntry item = mirror_item(c, replay_op);
  if (c.op == store::op::bump_kitchen_item || c.op == store::op::unbump_kitchen_item) {
    // Line toggles stop here: apply_kitchen has already changed the cache, so only the queued item
    // has to follow the latest toggle.
    auto r = store::outbox_insert_or_repend(locked, item);
    if (!r) return fail(std::move(r.error()));
    return {};
  }
  using Step = Result<bool> (*)(const Mirror&, store::NewOutboxEntry&);
  // Operations with a ledger effect. One not listed, such as opening a ticket, is only queued, yet
  // still reaches the table and view steps at the end.
  static constexpr std::pair<std::string_view, Step> kSteps[] = {
      {store::op::void_order, mirror_void},
      {store::op::create_order, mirror_sale},
      {store::op::refund_order, mirror_refund},
      {store::op::cash_movement, mirror_cash_movement},
      {store::op::settle_open_ticket, mirror_settle},
  };
  // A command without a teller gets an empty teller id here, while the queue item keeps it unset.
  const Mirror m{locked, ledger::ledger_conn(held), branch_id, c, c.object.find("request"), c.teller_id.value_or("")};
  Step step = nullptr;
  for (const auto& [op, s] : kSteps) {
    if (c.op == op) step = s;
  }
  if (step != nullptr) {
    auto moved = step(m, item);
    if (!moved) return fail(std::move(moved.error()));
    if (!*moved) return {};
  } else if (auto q = queue_alone(locked, item); !q) {
    return q;
  }
  // Also runs for operations without a step of their own, which is how a voided ticket frees its
  // table.
  if (auto r = leave_bills_table(locked, c); !r) return r;
  append_views(views, store::views_for_op_type(store::op::lan_mirror));
  return {};
}

// What an entry needs that takes the store lock itself, read before the entry's transaction.
struct Prepared {
  // None when the entry carries no command or its text is not JSON; the event's own effect is then
  // all that is applied.
  std::optional<Command> command;
};

// Looks the teller up in the cached sign-in bundle. A missing or unreadable bundle, an unknown id
// or a teller without a name all give none, which prepare turns into an empty name.
std::optional<std::string> teller_name_of(store::Store& store, std::string_view teller_id) {
  auto bundle = store.kv_get("offline_auth_bundle");
  if (!bundle || !*bundle) return std::nullopt;
  auto doc = json::parse(**bundle);
  if (!doc) return std::nullopt;
  const Value* tellers = doc->find("tellers");
  if (tellers == nullptr || !tellers->is_array()) return std::nullopt;
  for (const Value& t : *tellers->as_array()) {
    const std::string* id = text_of(&t, "user_id");
    if (id == nullptr || *id != teller_id) continue;
    const std::string* name = text_of(&t, "name");
    if (name == nullptr) return std::nullopt;
    return *name;
  }
  return std::nullopt;
}

// Gives none rather than 0 when the rate is missing or not a number, so mirror_sale leaves the
// field alone instead of recording a zero rate.
std::optional<double> branch_tax_rate(store::Store& store) {
  auto config = store.kv_get("org_config");
  if (!config || !*config) return std::nullopt;
  auto doc = json::parse(**config);
  const Value* rate = doc ? doc->find("tax_rate") : nullptr;
  if (rate == nullptr || !rate->is_number()) return std::nullopt;
  return rate->as_double();
}

// Must be called without the store lock. It gathers the lookups the command needs, so nothing
// inside the transaction has to go back through the store for them.
Prepared prepare(store::Store& store, const LogEntry& e) {
  Prepared p;
  if (!e.replay_op) return p;
  auto object = json::parse(*e.replay_op);
  if (!object) return p;
  Command c;
  c.object = std::move(*object);
  const std::string* op = text_of(&c.object, "op");
  // A command without an op keeps an empty one; it matches no step and is simply queued.
  c.op = op != nullptr ? *op : std::string();
  if (const std::string* teller = text_of(&c.object, "teller_id")) c.teller_id = *teller;
  c.now = store.now_stamp();
  c.origin = e.origin;
  // Line toggles use neither payment methods nor a teller's name, so those lookups are skipped for
  // them.
  if (c.op != store::op::bump_kitchen_item && c.op != store::op::unbump_kitchen_item) {
    c.methods = menu::cached_payment_methods(store);
    if (c.teller_id) c.teller_name = teller_name_of(store, *c.teller_id).value_or("");
  }
  if (c.op == store::op::create_order) c.tax_rate = branch_tax_rate(store);
  p.command = std::move(c);
  return p;
}

// Every effect of the entry on the held lock, inside the caller's transaction.
Result<void> apply_in_tx(const store::StoreLock& locked, std::string_view branch_id, const LogEntry& e,
                         const Prepared& p, std::vector<std::string>& views) {
  // An event type not named here has no effect of its own, but its command is still applied below.
  // One entry can do both: a fired round updates the kitchen cache and queues the command that
  // opened it.
  if (e.event_type == "kitchen.fired" || e.event_type == "kitchen.item_bumped" ||
      e.event_type == "kitchen.item_unbumped") {
    if (auto r = apply_kitchen(locked, e, views); !r) return r;
  } else if (e.event_type == "staff_drink.recorded") {
    if (auto r = apply_staff_drink(locked, e, views); !r) return r;
  } else if (e.event_type == "table.status") {
    auto r = tables::apply_peer_table_status(locked, e.data);
    if (!r) return fail(std::move(r.error()));
    if (*r) views.emplace_back(store::view::floor);
  }
  if (p.command) {
    // Reading replay_op directly is sound because prepare fills in a command only when that text
    // is present.
    if (auto r = apply_mirrored_command(locked, branch_id, *p.command, *e.replay_op, views); !r) return r;
  }
  return {};
}

void tell(const ApplyEnv& env, const LogEntry& e, std::vector<std::string>& views) {
  // Sorted first because unique drops only neighbouring repeats; a view named by both the event
  // and the command is then published once.
  std::sort(views.begin(), views.end());
  views.erase(std::unique(views.begin(), views.end()), views.end());
  env.store.publish_view_changes(views);
  if (env.sink) env.sink->on_event(e.event_type, e.data);
}

}  // namespace

LogEntry entry_of_message(const lan::LanMessage& m) {
  // The values are positional, so they must follow the order of LogEntry's fields. The sender
  // becomes the origin, which mirror_item later puts on line toggles as their device.
  return LogEntry{store::lan_dedup_key(m.msg_id, m.replay_op), m.topic, m.event_type, m.data, m.replay_op,
                  m.sender_id, m.sent_at_ms};
}

bool apply_relayed(const ApplyEnv& env, const LogEntry& entry, std::int64_t now_ms) {
  const Prepared p = prepare(env.store, entry);
  std::vector<std::string> views;
  {
    auto locked = env.store.store_lock();
    // Declared after the lock, so that on every way out the transaction ends while the lock is
    // still held.
    auto tx = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::immediate);
    if (!tx) return false;
    // Logging comes first and decides: an entry the log does not take is not applied again, and
    // the caller gets false just as for a failure.
    auto logged = lan_log_accept(locked.conn(), env.branch_id, entry, now_ms);
    if (!logged || !*logged) return false;
    // Leaving without a commit also drops the log row just written, so the same entry can be
    // accepted when it comes again.
    if (!apply_in_tx(locked, env.branch_id, entry, p, views)) return false;
    if (!tx->commit()) return false;
  }
  tell(env, entry, views);
  return true;
}

bool apply_offered(const ApplyEnv& env, const LogEntry& entry) {
  const Prepared p = prepare(env.store, entry);
  std::vector<std::string> views;
  bool ok = false;
  {
    auto locked = env.store.store_lock();
    {
      // The inner block ends the transaction before the entry is forgotten, so the removal is not
      // part of what a failed attempt rolls back.
      auto tx = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::immediate);
      ok = tx && apply_in_tx(locked, env.branch_id, entry, p, views) && tx->commit();
    }
    // Unlogged again, so that the next offer of it brings it back to be applied.
    if (!ok) (void)lan_log_forget(locked.conn(), entry);
  }
  // After a failure the collected view names are dropped unpublished and the sink hears nothing.
  if (ok) tell(env, entry, views);
  return ok;
}

}  // namespace velto::lansync
