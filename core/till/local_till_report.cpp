#include "core/till/local_till_report.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/json/json.h"
#include "core/menu/payment_methods.h"
#include "core/till/refund_split.h"
#include "core/till/spot_views.h"

namespace velto::till {
namespace {

using ledger::LedgerConn;

constexpr std::string_view kTillSql = "SELECT raw, complete, srv_seq FROM ledger_tills WHERE id=?1";

constexpr std::string_view kOrdersSql =
    "SELECT o.okey, o.status, o.payment_method, o.total_amount, o.tip_amount, o.tip_payment_method, o.tip_is_cash,\n"
    "o.srv_seq, o.acked,\n"
    "EXISTS(SELECT 1 FROM outbox x WHERE x.entity_type='order' AND x.entity_id=o.okey\n"
    "AND x.op_type='create_order' AND x.status IN ('pending','inflight','dead')),\n"
    "o.server_id, o.raw\n"
    "FROM ledger_orders o WHERE o.till_id=?1";

constexpr std::string_view kPaymentsSql =
    "SELECT p.okey, p.idx, p.method, p.amount, p.is_cash FROM ledger_payments p\n"
    "JOIN ledger_orders o ON o.okey = p.okey WHERE o.till_id=?1";

constexpr std::string_view kCashSql =
    "SELECT ckey, server_id, amount, kind, corrects_id, created_at, raw FROM ledger_cash WHERE till_id=?1 "
    "ORDER BY ckey";

// Every refund that names one of the till's orders by its local key or its server id, whatever
// till it was issued in: an order's shares are split over all its refunds. The ids go as one JSON
// array of the keys already read, so the order rows are not read a second time.
constexpr std::string_view kOrderRefundsSql =
    "SELECT rkey, amount, issued_at, raw, order_id FROM ledger_refunds\n"
    "WHERE order_id IN (SELECT value FROM json_each(?1))";

constexpr std::string_view kTillRefundsSql =
    "SELECT rkey, amount, method, is_cash, order_id FROM ledger_refunds WHERE till_id=?1 ORDER BY rkey";

std::string json_string_or_empty(const json::Value& v, std::string_view key) {
  const json::Value* f = v.find(key);
  const std::string* s = f != nullptr ? f->as_string() : nullptr;
  return s != nullptr ? *s : std::string();
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

Result<std::uint32_t> narrow_count(Result<std::int64_t> count, std::string_view what) {
  if (!count) return fail(std::move(count.error()));
  auto n = narrow_count_u32(*count);
  if (!n) return fail(VeltoError::internal(std::string(what) + " out of range: " + std::to_string(*count)));
  return *n;
}

Result<std::vector<TillOrderFigures>> read_orders(ledger::LedgerConn db, std::string_view till_id) {
  auto rows = db.conn.query_all<std::string, std::string, std::string, std::int64_t, std::int64_t,
                                std::optional<std::string>, std::optional<std::int64_t>, std::int64_t, std::int64_t,
                                std::int64_t, std::optional<std::string>, std::string>(kOrdersSql, till_id);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  auto pays = db.conn.query_all<std::string, std::int64_t, std::string, std::int64_t, std::optional<std::int64_t>>(
      kPaymentsSql, till_id);
  if (!pays) return fail(sqlite::to_velto_error(pays.error()));

  // Sorted here rather than by SQLite, which would copy every order's JSON into a sorter.
  auto& pay_rows = *pays;
  std::sort(pay_rows.begin(), pay_rows.end(), [](const auto& a, const auto& b) {
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    return std::get<1>(a) < std::get<1>(b);
  });
  TillPayments payments;
  for (auto& [okey, idx, method, amount, is_cash] : pay_rows) {
    const bool cash = is_cash ? *is_cash != 0 : method == "cash";
    payments[okey].push_back(OrderTender{std::move(method), amount, cash});
  }
  std::vector<TillOrderRow> order_rows;
  order_rows.reserve(rows->size());
  for (auto& [okey, status, method, total, tip, tip_method, tip_cash, srv_seq, acked, pending, server_id, raw] : *rows) {
    order_rows.push_back(TillOrderRow{std::move(okey), std::move(status), std::move(method), total, tip,
                                      std::move(tip_method), tip_cash, srv_seq, acked, pending, std::move(server_id),
                                      std::move(raw)});
  }
  std::sort(order_rows.begin(), order_rows.end(),
            [](const TillOrderRow& a, const TillOrderRow& b) { return a.okey < b.okey; });
  return summarize_till_orders(std::move(order_rows), payments);
}

Result<std::vector<LedgerCashMovement>> read_movements(ledger::LedgerConn db, std::string_view till_id) {
  auto rows = db.conn.query_all<std::string, std::optional<std::string>, std::int64_t, std::string,
                                std::optional<std::string>, std::string, std::string>(kCashSql, till_id);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  std::vector<TillCashRow> cash;
  cash.reserve(rows->size());
  for (auto& [ckey, server_id, amount, kind, corrects_id, created_at, raw] : *rows) {
    const json::Value v = ledger::parse_lenient(raw);
    cash.push_back(TillCashRow{std::move(ckey), std::move(server_id), std::move(kind), json_string_or_empty(v, "note"),
                               json_string_or_empty(v, "moved_by_name"), std::move(created_at),
                               std::move(corrects_id), amount});
  }
  return resolve_cash_corrections(cash);
}

// Splits the refunds of the till's orders, fills each counted order's refunded shares, and gives
// the split of every refund found by its key.
Result<std::unordered_map<std::string, RefundSplit>> split_till_order_refunds(ledger::LedgerConn db,
                                                                              std::vector<TillOrderFigures>& orders) {
  std::unordered_map<std::string_view, std::size_t> order_of;  // local key, then server id
  for (std::size_t i = 0; i < orders.size(); ++i) order_of.emplace(orders[i].okey, i);
  for (std::size_t i = 0; i < orders.size(); ++i) {
    if (orders[i].server_id) order_of.emplace(*orders[i].server_id, i);
  }

  json::Array ids;
  ids.reserve(order_of.size());
  for (const auto& [id, index] : order_of) ids.emplace_back(id);
  auto rows = db.conn.query_all<std::string, std::int64_t, std::string, std::string, std::string>(
      kOrderRefundsSql, json::to_string(json::Value(std::move(ids))));
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  std::map<std::size_t, std::vector<OrderRefundRow>> by_order;
  for (auto& [rkey, amount, issued_at, raw, order_id] : *rows) {
    const auto it = order_of.find(order_id);
    if (it == order_of.end()) continue;
    by_order[it->second].push_back(OrderRefundRow{std::move(rkey), amount, std::move(issued_at), std::move(raw)});
  }

  std::unordered_map<std::string, RefundSplit> splits;
  for (auto& [index, refunds] : by_order) {
    TillOrderFigures& o = orders[index];
    std::int64_t tax = 0;
    std::int64_t sc = 0;
    for (auto& [rkey, split] :
         split_order_refunds(o.total_amount, o.tax_amount, o.service_charge_amount, std::move(refunds))) {
      tax = saturating_add(tax, split.tax);
      sc = saturating_add(sc, split.service_charge);
      splits.insert_or_assign(std::move(rkey), split);
    }
    if (o.status != "refunded" && o.status != "voided") {
      o.refunded_tax = tax;
      o.refunded_service_charge = sc;
    }
  }
  return splits;
}

Result<std::vector<TillRefundFigures>> read_refunds(ledger::LedgerConn db, std::string_view till_id,
                                                    std::unordered_map<std::string, RefundSplit>& splits) {
  auto rows =
      db.conn.query_all<std::string, std::int64_t, std::string, std::int64_t, std::string>(kTillRefundsSql, till_id);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  // Orders of other tills, split once each.
  std::unordered_map<std::string, std::map<std::string, RefundSplit>> elsewhere;
  std::vector<TillRefundFigures> out;
  out.reserve(rows->size());
  for (auto& [rkey, amount, method, is_cash, order_id] : *rows) {
    RefundSplit split;
    if (auto it = splits.find(rkey); it != splits.end()) {
      split = it->second;
    } else {
      auto found = elsewhere.find(order_id);
      if (found == elsewhere.end()) {
        auto s = order_refund_splits(db, order_id);
        if (!s) return fail(std::move(s.error()));
        found = elsewhere.emplace(order_id, std::move(*s)).first;
      }
      if (auto it = found->second.find(rkey); it != found->second.end()) split = it->second;
    }
    out.push_back(TillRefundFigures{std::move(method), amount, split.tax, split.service_charge, is_cash != 0});
  }
  return out;
}

}  // namespace

Result<std::optional<LedgerTillReport>> ledger_till_report(ledger::LedgerConn db, std::string_view till_id,
                                                           std::span<const menu::CachedPaymentMethod> methods) {
  auto till_row = db.conn.query_optional<std::string, std::int64_t, std::int64_t>(kTillSql, till_id);
  if (!till_row) return fail(sqlite::to_velto_error(till_row.error()));
  if (!*till_row) return std::optional<LedgerTillReport>{};

  LedgerTillReport report;
  report.till = ledger::parse_lenient(std::get<0>(**till_row));
  report.complete = std::get<1>(**till_row) != 0;
  const std::int64_t opening_cash = ledger::json_int(report.till, "opening_cash").value_or(0);
  const std::optional<std::int64_t> closing_cash_system = ledger::json_int(report.till, "closing_cash_system");

  auto orders = read_orders(db, till_id);
  if (!orders) return fail(std::move(orders.error()));
  auto movements = read_movements(db, till_id);
  if (!movements) return fail(std::move(movements.error()));
  auto splits = split_till_order_refunds(db, *orders);
  if (!splits) return fail(std::move(splits.error()));
  auto refunds = read_refunds(db, till_id, *splits);
  if (!refunds) return fail(std::move(refunds.error()));

  report.figures = till_report_figures(opening_cash, closing_cash_system, *orders, *movements, *refunds, methods);
  report.cash_movements = std::move(*movements);

  auto open_ops = narrow_count(ledger::till_open_op_counts(db, till_id), "open_op_count");
  if (!open_ops) return fail(std::move(open_ops.error()));
  report.open_op_count = *open_ops;

  const std::string branch_id = json_string_or_empty(report.till, "branch_id");
  auto cursor = ledger::read_sync_cursor(db, branch_id);
  if (!cursor) return fail(std::move(cursor.error()));
  auto unconfirmed = narrow_count(ledger::till_unconfirmed_counts(db, till_id, *cursor), "unconfirmed_count");
  if (!unconfirmed) return fail(std::move(unconfirmed.error()));
  report.unconfirmed_count = *unconfirmed;

  auto spots = list_spot_views(db, till_id);
  if (!spots) return fail(std::move(spots.error()));
  report.spot_views = std::move(*spots);
  return std::optional<LedgerTillReport>{std::move(report)};
}

Result<std::optional<LedgerTillReport>> till_report_from_ledger(store::Store& store, std::string_view till_id) {
  const std::vector<menu::CachedPaymentMethod> methods = menu::cached_payment_methods(store);
  auto locked = store.store_lock();
  return ledger_till_report(ledger::ledger_conn(locked), till_id, methods);
}

bool till_is_complete(store::Store& store, std::string_view till_id) {
  auto locked = store.store_lock();
  auto r = locked.conn().query_optional<std::int64_t>("SELECT complete FROM ledger_tills WHERE id=?1", till_id);
  return r && *r && **r == 1;
}

}  // namespace velto::till
