/*
 * Gathers refunds from ledger rows, the service's answer and queued commands into one view type
 * and totals them. order_refunds drives the order path: it tries the ledger first, and for an
 * order missing there it checks the session, fetches from the service and passes the converted
 * answer through add_queued_refunds. The ledger paths share ledger_refunds_where, which expects
 * the store lock to be held: order_refunds_local and till_refunds_local take it themselves, while
 * known_refundable leaves it to its caller.
 */
#include "core/ledger_ops/order_refunds.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

#include "api/models/queued_commands.h"
#include "base/sqlite/db_error.h"
#include "base/wide_int.h"
#include "core/ledger_ops/lenient_read.h"
#include "core/menu/payment_methods.h"
#include "core/net/net_state.h"
#include "core/net/server_fetches.h"
#include "core/session/session.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "core/text/list_orderings.h"
#include "rules/text.h"

namespace velto::ledger_ops {
namespace {

// Trimming only decides whether the note is blank: "   " gives none, while " late " comes back
// with its spaces.
std::optional<std::string> shown_note(std::optional<std::string_view> note) {
  if (!note || rules::trim_white_space(*note).empty()) return std::nullopt;
  return std::string(*note);
}

// A missing or non-array "lines" gives an empty list. An element that is not an object still gives
// a line, filled with defaults, so the count matches the record's.
std::vector<RefundLineView> ledger_refund_lines(const json::Value& refund) {
  std::vector<RefundLineView> lines;
  const json::Value* list = refund.find("lines");
  const json::Array* items = list ? list->as_array() : nullptr;
  if (!items) return lines;
  lines.reserve(items->size());
  for (const json::Value& e : *items) {
    lines.push_back({text_or(e, "order_item_id"), text_or(e, "item_name"),
                     static_cast<std::int32_t>(int_or_zero(e, "quantity")), int_or_zero(e, "amount"),
                     bool_or_false(e, "restock")});
  }
  return lines;
}

// Unreadable raw text leaves each field but the id at its default, so the row is still listed.
// pending is not set here; ledger_refunds_where fills it in afterwards.
RefundView ledger_refund_view(std::string rkey, const std::optional<std::string>& server_id, std::string_view raw) {
  const json::Value refund = ledger::parse_lenient(raw);
  RefundView v;
  v.id = server_id ? *server_id : std::move(rkey);
  v.order_id = text_or(refund, "order_id");
  v.amount = int_or_zero(refund, "amount");
  v.method = text_or(refund, "method");
  v.is_cash = bool_or_false(refund, "is_cash");
  v.reason = text_or(refund, "reason");
  const json::Value* note = refund.find("note");
  const std::string* note_text = note ? note->as_string() : nullptr;
  v.note = shown_note(note_text ? std::optional<std::string_view>(*note_text) : std::nullopt);
  v.issued_at = text_or(refund, "issued_at");
  v.issued_by_name = text_or(refund, "issued_by_name");
  v.lines = ledger_refund_lines(refund);
  return v;
}

// Sums are kept in 128 bits so that adding 64-bit amounts cannot overflow; they are saturated only
// when written to a view.
struct Totals {
  i128 amount = 0;
  i128 cash = 0;
};

Totals totals_of(const std::vector<RefundView>& refunds) {
  Totals t;
  for (const RefundView& r : refunds) {
    t.amount += r.amount;
    if (r.is_cash) t.cash += r.amount;
  }
  return t;
}

// The difference is floored at zero: a total of 1000 with 1200 refunded gives 0, not -200.
std::int64_t remaining(i128 total, i128 refunded) { return std::max<std::int64_t>(saturate_i64(total - refunded), 0); }

// The enumerator's value is the index, so the word table must keep the order of the enumerators.
std::string_view reason_word(api::RefundReason reason) {
  return json::EnumWords<api::RefundReason>::words[static_cast<std::size_t>(reason)];
}

}  // namespace

Result<std::vector<RefundView>> ledger_refunds_where(ledger::LedgerConn db, RefundsOf column, std::string_view id) {
  // The two statements are fixed texts; the id is bound.
  const std::string_view sql = column == RefundsOf::order
                                   ? "SELECT rkey, server_id, raw FROM ledger_refunds WHERE order_id=?1"
                                   : "SELECT rkey, server_id, raw FROM ledger_refunds WHERE till_id=?1";
  auto rows = db.conn.query_all<std::string, std::optional<std::string>, std::string>(sql, id);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  std::vector<RefundView> views;
  views.reserve(rows->size());
  for (auto& [rkey, server_id, raw] : *rows) {
    // The outbox is asked by the row's local key even when the refund has a server id. This has to
    // come before the push below, which moves rkey away. One failed lookup fails the whole list.
    auto pending = ledger::outbox_holds_entity(db, ledger::kRefund, rkey);
    if (!pending) return fail(std::move(pending.error()));
    views.push_back(ledger_refund_view(std::move(rkey), server_id, raw));
    views.back().pending = *pending;
  }
  // This compares text, not time: "2024-07-15T09:00:00Z" sorts before "2024-07-15T10:00:00+02:00"
  // although the latter is the earlier instant. The callers here sort by time afterwards, and this
  // order then settles their ties.
  std::ranges::stable_sort(views, std::less<>(), [](const RefundView& v) -> std::string_view { return v.issued_at; });
  return views;
}

namespace {

// The flag is kept beside the view because a total_amount of 0 there cannot tell a missing total
// from a real zero.
struct HeldSale {
  OrderRefundsView view;
  bool total_known = false;  // the record carries a total_amount
};

// An error means a statement failed; an empty optional means the ledger has no such order. The
// same id is matched against both key columns, so callers need not know which kind they hold.
Result<std::optional<HeldSale>> held_sale_refunds(ledger::LedgerConn db, std::string_view order_id) {
  auto order = db.conn.query_optional<std::string, std::optional<std::string>, std::string>(
      "SELECT okey, server_id, raw FROM ledger_orders WHERE server_id=?1 OR okey=?1 LIMIT 1", order_id);
  if (!order) return fail(sqlite::to_velto_error(order.error()));
  if (!*order) return std::optional<HeldSale>();
  const auto& [okey, server_id, raw] = **order;

  OrderRefundsView view;
  // The server id wins when there is one, so asking by local key and asking by server id report
  // the same order_id.
  view.order_id = server_id.value_or(okey);
  auto refunds = ledger_refunds_where(db, RefundsOf::order, view.order_id);
  if (!refunds) return fail(std::move(refunds.error()));
  view.refunds = std::move(*refunds);
  // When the order has no server id, both keys are the same, and a second query would list and
  // count each refund twice.
  if (view.order_id != okey) {
    // Refunds recorded while the order was known only by its local key.
    auto early = ledger_refunds_where(db, RefundsOf::order, okey);
    if (!early) return fail(std::move(early.error()));
    std::ranges::move(*early, std::back_inserter(view.refunds));
  }
  // Sorting waits until both lists are joined, since each of them is only in its own text order.
  text::sort_oldest_first(view.refunds);

  const json::Value record = ledger::parse_lenient(raw);
  const Totals t = totals_of(view.refunds);
  view.refunded_amount = saturate_i64(t.amount);
  view.refunded_cash = saturate_i64(t.cash);
  view.total_amount = int_or_zero(record, "total_amount");
  view.order_status = text_or(record, "status", "completed");
  // Subtracts the full 128-bit sum rather than the refunded_amount already saturated above.
  view.refundable_remaining = remaining(view.total_amount, t.amount);
  const json::Value* total = record.find("total_amount");
  // total points into record, not into the view, so moving the view in the same initializer does
  // not disturb the test. A null total counts as unknown.
  return std::optional<HeldSale>(HeldSale{std::move(view), total != nullptr && !total->is_null()});
}

}  // namespace

Result<std::optional<OrderRefundsView>> order_refunds_local(store::Store& store, std::string_view order_id) {
  auto locked = store.store_lock();
  auto held = held_sale_refunds(ledger::ledger_conn(locked), order_id);
  if (!held) return fail(std::move(held.error()));
  if (!*held) return std::optional<OrderRefundsView>();
  return std::optional<OrderRefundsView>(std::move((*held)->view));
}

Result<std::optional<KnownRefundable>> known_refundable(ledger::LedgerConn db, std::string_view order_id) {
  auto held = held_sale_refunds(db, order_id);
  if (!held) return fail(std::move(held.error()));
  if (!*held) return std::optional<KnownRefundable>();
  KnownRefundable known{(*held)->view.order_status, std::nullopt, (*held)->view.refunds.size()};
  // With no total on record the figure would be 0 less the refunds, floored to 0, and would read
  // as nothing left to refund; remaining stays none instead.
  if ((*held)->total_known) known.remaining = (*held)->view.refundable_remaining;
  return std::optional<KnownRefundable>(std::move(known));
}

// A till without refund rows gives an empty view with zero sums, not an error.
Result<TillRefundsView> till_refunds_local(store::Store& store, std::string_view till_id) {
  auto locked = store.store_lock();
  auto refunds = ledger_refunds_where(ledger::ledger_conn(locked), RefundsOf::till, till_id);
  if (!refunds) return fail(std::move(refunds.error()));
  TillRefundsView view;
  view.till_id = std::string(till_id);
  view.refunds = std::move(*refunds);
  text::sort_newest_first(view.refunds);
  const Totals t = totals_of(view.refunds);
  view.refund_count = static_cast<std::int64_t>(view.refunds.size());
  view.refunded_total = saturate_i64(t.amount);
  view.refunded_cash = saturate_i64(t.cash);
  return view;
}

// The totals are taken as the service states them and are not recomputed from its refunds. pending
// keeps its default of false.
OrderRefundsView order_refunds_from_server(const api::OrderRefunds& refunds) {
  OrderRefundsView view;
  view.order_id = refunds.order_id.to_string();
  view.order_status = refunds.order_status;
  view.total_amount = refunds.total_amount;
  view.refunded_amount = refunds.refunded_amount;
  view.refunded_cash = refunds.refunded_cash;
  view.refundable_remaining = refunds.refundable_remaining;
  view.refunds.reserve(refunds.refunds.size());
  for (const api::RefundFull& r : refunds.refunds) {
    RefundView v;
    v.id = r.id.to_string();
    v.order_id = r.order_id.to_string();
    v.amount = r.amount;
    v.method = r.method;
    v.is_cash = r.is_cash;
    v.reason = r.reason;
    v.note = shown_note(rules::view_of(r.note));
    v.issued_at = r.issued_at.to_rfc3339(UtcStyle::plus_zero);
    v.issued_by_name = r.issued_by_name;
    for (const api::RefundLine& l : r.lines) {
      v.lines.push_back({l.order_item_id.to_string(), l.item_name, l.quantity, l.amount, l.restock});
    }
    view.refunds.push_back(std::move(v));
  }
  return view;
}

// Has no failure result: if the outbox cannot be listed, the view returns unchanged, and a payload
// that does not decode is skipped alone.
OrderRefundsView add_queued_refunds(store::Store& store, const session::SessionSlot& session, OrderRefundsView view) {
  const auto snapshot = session.snapshot();
  // With nobody signed in, queued refunds carry an empty name.
  const std::string issued_by = snapshot ? snapshot->display_name : std::string();
  const std::array<std::string, 1> types{std::string(store::op::refund_order)};
  auto items = store::outbox_list_open_of_types(store, types);
  if (!items) return view;

  const auto methods = menu::cached_payment_methods(store);
  std::vector<RefundView> queued;
  for (const store::OutboxEntry& item : *items) {
    auto command = api::decode_approved_payload(item.payload);
    if (!command) continue;
    const api::CreateRefundRequest& request = command->request;
    // The listing covers refund commands of all orders, so those for other orders are dropped
    // here, by comparing ids as text.
    if (request.order_id.to_string() != view.order_id) continue;
    RefundView v;
    v.id = item.id;
    v.order_id = view.order_id;
    v.amount = request.amount;
    v.method = request.method;
    // The request names only its method; whether that counts as cash is looked up in the cached
    // payment methods.
    v.is_cash = menu::method_is_cash(methods, request.method);
    v.reason = std::string(reason_word(request.reason));
    v.note = request.note.has_value() ? shown_note(request.note.value()) : std::nullopt;
    v.issued_at = item.event_at;
    v.issued_by_name = issued_by;
    if (request.lines.has_value()) {
      for (const api::RefundLineInput& l : request.lines.value()) {
        v.lines.push_back({l.order_item_id.to_string(), std::string(), l.quantity, l.amount, false});
      }
    }
    v.pending = true;
    queued.push_back(std::move(v));
  }
  std::ranges::stable_sort(queued, std::less<>(), [](const RefundView& v) -> std::string_view { return v.issued_at; });

  const Totals t = totals_of(queued);
  // Widening before the addition keeps it from overflowing ahead of the saturation. A service
  // figure of 300 with 200 and 150 queued becomes 650.
  view.refunded_amount = saturate_i64(i128{view.refunded_amount} + t.amount);
  view.refunded_cash = saturate_i64(i128{view.refunded_cash} + t.cash);
  // Starts from the service's remaining figure, not the order total, because the service has
  // already taken off its own refunds: 700 less 350 queued leaves 350.
  view.refundable_remaining = remaining(view.refundable_remaining, t.amount);
  std::ranges::move(queued, std::back_inserter(view.refunds));
  return view;
}

Result<OrderRefundsView> order_refunds(store::Store& store, const session::SessionSlot& session,
                                       const net::NetState& net, std::string_view order_id,
                                       std::chrono::milliseconds limit) {
  auto local = order_refunds_local(store, order_id);
  if (!local) return fail(std::move(local.error()));
  // The ledger's view is returned without add_queued_refunds: refunds queued here already have
  // ledger rows, marked pending, and laying the commands over them would count them twice.
  if (*local) return std::move(**local);
  // Checked only after the ledger lookup, so that an order held on this terminal can be read
  // offline.
  if (!net::session_is_online(session)) return fail(VeltoError::offline(std::string(kRefundsNeedConnection)));
  auto fetched = net::fetch_order_refunds(net.api_configuration(), order_id, limit);
  if (!fetched) return fail(std::move(fetched.error()));
  return add_queued_refunds(store, session, order_refunds_from_server(*fetched));
}

}  // namespace velto::ledger_ops
