#include "core/till/local_till_report.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/json/json.h"
#include "base/json/reader.h"
#include "core/menu/payment_methods.h"
#include "core/till/refund_split.h"
#include "core/till/spot_views.h"

namespace velto::till {
namespace {

using ledger::LedgerConn;

constexpr std::string_view kTillSql = "SELECT raw, complete, srv_seq FROM ledger_tills WHERE id=?1";

// The till's orders, by the rowids read first, so that they can be read a slice at a time.
constexpr std::string_view kOrderRowidsSql = "SELECT rowid FROM ledger_orders WHERE till_id=?1";

constexpr std::string_view kOrdersSql =
    "SELECT o.okey, o.status, o.payment_method, o.total_amount, o.tip_amount, o.tip_payment_method, o.tip_is_cash,\n"
    "o.srv_seq, o.acked, o.server_id, o.raw\n"
    "FROM json_each(?1) AS j CROSS JOIN ledger_orders AS o ON o.rowid = j.value WHERE o.till_id=?2";

// The orders whose create command is still open: read once, through the index of the open items,
// rather than looked up for every order of the till.
constexpr std::string_view kOpenCreatesSql =
    "SELECT entity_id FROM outbox WHERE status IN ('pending','inflight','dead') AND op_type='create_order'\n"
    "AND +entity_type='order' AND entity_id IS NOT NULL";

// The payment legs of the orders whose keys are given (a JSON array).
constexpr std::string_view kPaymentsSql =
    "SELECT p.okey, p.idx, p.method, p.amount, p.is_cash\n"
    "FROM json_each(?1) AS j CROSS JOIN ledger_payments AS p ON p.okey = j.value";

constexpr std::string_view kCashSql =
    "SELECT ckey, server_id, amount, kind, corrects_id, created_at, raw FROM ledger_cash WHERE till_id=?1 "
    "ORDER BY ckey";

// Every refund that names one of the till's orders by its local key or its server id, whatever
// till it was issued in: an order's shares are split over all its refunds. The ids go as one JSON
// array of the distinct keys already read, so the order rows are not read a second time; each id
// is looked up in the refunds' index (as a join, SQLite would first copy them all into a sorter).
constexpr std::string_view kOrderRefundsSql =
    "SELECT r.rkey, r.amount, r.issued_at, r.raw, r.order_id\n"
    "FROM json_each(?1) AS j CROSS JOIN ledger_refunds AS r ON r.order_id = j.value";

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

// The orders of a till are read this many at a time, each slice with its payment legs and the
// refunds naming it: when the store lets other callers in between the slices, none waits longer
// than one slice takes.
constexpr std::size_t kSliceOrders = 1000;

// Reads the rows of one till's report in steps, each on a held connection: the head (the till,
// the keys of its orders, its cash movements, the open create commands, its spot checks), the
// orders in slices, the counts, and the refunds issued in the till with the orders of other tills
// they name. The steps read what one read would, provided nothing is written between them.
class TillRowsReader {
 public:
  explicit TillRowsReader(std::string_view till_id) : till_id_(till_id) {}

  // Runs the next step; false once there is none left (also after a head that found no till).
  Result<bool> step(ledger::LedgerConn db) {
    switch (stage_) {
      case Stage::head: {
        auto found = head(db);
        if (!found) return fail(std::move(found.error()));
        found_ = *found;
        stage_ = found_ ? Stage::slices : Stage::done;
        break;
      }
      case Stage::slices:
        if (auto r = slice(db); !r) return fail(std::move(r.error()));
        break;
      case Stage::counts:
        if (auto r = counts(db); !r) return fail(std::move(r.error()));
        stage_ = Stage::refunds;
        break;
      case Stage::refunds:
        if (auto r = till_refunds(db); !r) return fail(std::move(r.error()));
        stage_ = Stage::done;
        break;
      case Stage::done: break;
    }
    if (stage_ == Stage::slices && next_ == rowids_.size()) stage_ = Stage::counts;
    return stage_ != Stage::done;
  }

  bool found() const { return found_; }
  TillReportRows take() { return std::move(rows_); }

 private:
  enum class Stage : std::uint8_t { head, slices, counts, refunds, done };

  Result<bool> head(ledger::LedgerConn db) {
    auto till_row = db.conn.query_optional<std::string, std::int64_t, std::int64_t>(kTillSql, till_id_);
    if (!till_row) return fail(sqlite::to_velto_error(till_row.error()));
    if (!*till_row) return false;
    rows_.till = ledger::parse_lenient(std::get<0>(**till_row));
    rows_.complete = std::get<1>(**till_row) != 0;

    auto rowids = db.conn.query_all<std::int64_t>(kOrderRowidsSql, till_id_);
    if (!rowids) return fail(sqlite::to_velto_error(rowids.error()));
    rowids_ = std::move(*rowids);
    rows_.orders.reserve(rowids_.size());

    auto cash = db.conn.query_all<std::string, std::optional<std::string>, std::int64_t, std::string,
                                  std::optional<std::string>, std::string, std::string>(kCashSql, till_id_);
    if (!cash) return fail(sqlite::to_velto_error(cash.error()));
    rows_.cash.reserve(cash->size());
    for (auto& [ckey, server_id, amount, kind, corrects_id, created_at, raw] : *cash) {
      rows_.cash.push_back(TillCashRecord{TillCashRow{std::move(ckey), std::move(server_id), std::move(kind), {}, {},
                                                      std::move(created_at), std::move(corrects_id), amount},
                                          std::move(raw)});
    }

    auto creates = db.conn.query_all<std::string>(kOpenCreatesSql);
    if (!creates) return fail(sqlite::to_velto_error(creates.error()));
    rows_.open_creates = std::move(*creates);

    auto spots = list_spot_views(db, till_id_);
    if (!spots) return fail(std::move(spots.error()));
    rows_.spot_views = std::move(*spots);
    return true;
  }

  // The next slice of orders, their payment legs, and the refunds naming them (each order id
  // asked once, so a refund naming two of them is read once).
  Result<void> slice(ledger::LedgerConn db) {
    const std::size_t end = std::min(rowids_.size(), next_ + kSliceOrders);
    json::Array rowids;
    rowids.reserve(end - next_);
    for (; next_ < end; ++next_) rowids.emplace_back(rowids_[next_]);
    auto orders = db.conn.query_all<std::string, std::string, std::string, std::int64_t, std::int64_t,
                                    std::optional<std::string>, std::optional<std::int64_t>, std::int64_t,
                                    std::int64_t, std::optional<std::string>, std::string>(
        kOrdersSql, json::to_string(json::Value(std::move(rowids))), till_id_);
    if (!orders) return fail(sqlite::to_velto_error(orders.error()));

    json::Array okeys;
    json::Array ids;
    okeys.reserve(orders->size());
    for (auto& [okey, status, method, total, tip, tip_method, tip_cash, srv_seq, acked, server_id, raw] : *orders) {
      okeys.emplace_back(okey);
      if (asked_ids_.insert(okey).second) ids.emplace_back(okey);
      if (server_id && asked_ids_.insert(*server_id).second) ids.emplace_back(*server_id);
      rows_.orders.push_back(TillOrderRow{std::move(okey), std::move(status), std::move(method), total, tip,
                                          std::move(tip_method), tip_cash, srv_seq, acked, 0, std::move(server_id),
                                          std::move(raw)});
    }

    auto pays = db.conn.query_all<std::string, std::int64_t, std::string, std::int64_t, std::optional<std::int64_t>>(
        kPaymentsSql, json::to_string(json::Value(std::move(okeys))));
    if (!pays) return fail(sqlite::to_velto_error(pays.error()));
    for (auto& [okey, idx, method, amount, is_cash] : *pays) {
      rows_.payments.push_back(TillPaymentRow{std::move(okey), idx, std::move(method), amount, is_cash});
    }

    auto refunds = db.conn.query_all<std::string, std::int64_t, std::string, std::string, std::string>(
        kOrderRefundsSql, json::to_string(json::Value(std::move(ids))));
    if (!refunds) return fail(sqlite::to_velto_error(refunds.error()));
    for (auto& [rkey, amount, issued_at, raw, order_id] : *refunds) {
      named_.insert(rkey);
      rows_.order_refunds.push_back(TillOrderRefund{
          OrderRefundRow{std::move(rkey), amount, std::move(issued_at), std::move(raw)}, std::move(order_id)});
    }
    return {};
  }

  Result<void> counts(ledger::LedgerConn db) {
    auto open_ops = narrow_count(ledger::till_open_op_counts(db, till_id_), "open_op_count");
    if (!open_ops) return fail(std::move(open_ops.error()));
    rows_.open_op_count = *open_ops;
    const std::string branch_id = json_string_or_empty(rows_.till, "branch_id");
    auto cursor = ledger::read_sync_cursor(db, branch_id);
    if (!cursor) return fail(std::move(cursor.error()));
    auto unconfirmed = narrow_count(ledger::till_unconfirmed_counts(db, till_id_, *cursor), "unconfirmed_count");
    if (!unconfirmed) return fail(std::move(unconfirmed.error()));
    rows_.unconfirmed_count = *unconfirmed;
    return {};
  }

  // The refunds issued in the till, and for those that name an order of another till, that
  // order's refunds.
  Result<void> till_refunds(ledger::LedgerConn db) {
    auto till = db.conn.query_all<std::string, std::int64_t, std::string, std::int64_t, std::string>(
        kTillRefundsSql, till_id_);
    if (!till) return fail(sqlite::to_velto_error(till.error()));
    rows_.till_refunds.reserve(till->size());
    for (auto& [rkey, amount, method, is_cash, order_id] : *till) {
      if (!named_.contains(rkey) && !rows_.other_orders.contains(order_id)) {
        auto other = read_order_refunds(db, order_id);
        if (!other) return fail(std::move(other.error()));
        rows_.other_orders.emplace(order_id, std::move(*other));
      }
      rows_.till_refunds.push_back(
          TillRefundRow{std::move(rkey), amount, std::move(method), is_cash != 0, std::move(order_id)});
    }
    return {};
  }

  std::string till_id_;
  Stage stage_ = Stage::head;
  bool found_ = false;
  std::vector<std::int64_t> rowids_;  // the till's orders
  std::size_t next_ = 0;              // the first of them not yet read
  std::unordered_set<std::string> asked_ids_;  // order keys and server ids whose refunds were read
  std::unordered_set<std::string> named_;      // the keys of those refunds
  TillReportRows rows_;
};

// Whether every order's legs are together and in ascending idx order.
bool legs_grouped_in_order(const std::vector<TillPaymentRow>& pays) {
  std::unordered_set<std::string_view> seen;
  for (std::size_t i = 0; i < pays.size(); ++i) {
    if (i > 0 && pays[i].okey == pays[i - 1].okey) {
      if (pays[i].idx <= pays[i - 1].idx) return false;
    } else if (!seen.insert(pays[i].okey).second) {
      return false;
    }
  }
  return true;
}

std::vector<TillOrderFigures> order_figures(std::vector<TillOrderRow> rows, std::vector<TillPaymentRow> pays,
                                            const std::vector<std::string>& open_creates) {
  const std::unordered_set<std::string_view> open(open_creates.begin(), open_creates.end());
  for (TillOrderRow& row : rows) row.create_pending = open.contains(row.okey) ? 1 : 0;
  // Each order's legs in idx order. Read through the index on (okey, idx), they come grouped by
  // order and in that order; they are sorted only when they do not. (The figures do not depend
  // on the order of the orders.)
  if (!legs_grouped_in_order(pays)) {
    std::sort(pays.begin(), pays.end(), [](const TillPaymentRow& a, const TillPaymentRow& b) {
      if (a.okey != b.okey) return a.okey < b.okey;
      return a.idx < b.idx;
    });
  }
  TillPayments payments;
  payments.reserve(rows.size());
  for (TillPaymentRow& p : pays) {
    const bool cash = p.is_cash ? *p.is_cash != 0 : p.method == "cash";
    payments[p.okey].push_back(OrderTender{std::move(p.method), p.amount, cash});
  }
  return summarize_till_orders(std::move(rows), payments);
}

std::vector<LedgerCashMovement> movements_of(std::vector<TillCashRecord> records) {
  static constexpr std::string_view kKeys[] = {"moved_by_name", "note"};
  std::vector<TillCashRow> cash;
  cash.reserve(records.size());
  for (TillCashRecord& r : records) {
    const json::Value v = json::parse_members(r.raw, kKeys).value_or(json::Value());
    r.row.note = json_string_or_empty(v, "note");
    r.row.moved_by_name = json_string_or_empty(v, "moved_by_name");
    cash.push_back(std::move(r.row));
  }
  return resolve_cash_corrections(cash);
}

// Splits the refunds of the till's orders, fills each counted order's refunded shares, and gives
// the split of every refund found by its key.
std::unordered_map<std::string, RefundSplit> split_till_order_refunds(std::vector<TillOrderFigures>& orders,
                                                                      std::vector<TillOrderRefund> refunds) {
  std::unordered_map<std::string_view, std::size_t> order_of;  // local key, then server id
  for (std::size_t i = 0; i < orders.size(); ++i) order_of.emplace(orders[i].okey, i);
  for (std::size_t i = 0; i < orders.size(); ++i) {
    if (orders[i].server_id) order_of.emplace(*orders[i].server_id, i);
  }
  std::map<std::size_t, std::vector<OrderRefundRow>> by_order;
  for (TillOrderRefund& r : refunds) {
    const auto it = order_of.find(r.order_id);
    if (it == order_of.end()) continue;
    by_order[it->second].push_back(std::move(r.row));
  }

  std::unordered_map<std::string, RefundSplit> splits;
  for (auto& [index, order_refunds] : by_order) {
    TillOrderFigures& o = orders[index];
    std::int64_t tax = 0;
    std::int64_t sc = 0;
    for (auto& [rkey, split] :
         split_order_refunds(o.total_amount, o.tax_amount, o.service_charge_amount, std::move(order_refunds))) {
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

std::vector<TillRefundFigures> refund_figures(std::vector<TillRefundRow> rows,
                                              const std::unordered_map<std::string, RefundSplit>& splits,
                                              std::map<std::string, OrderRefunds> other_orders) {
  // Orders of other tills, split once each.
  std::unordered_map<std::string, std::map<std::string, RefundSplit>> elsewhere;
  std::vector<TillRefundFigures> out;
  out.reserve(rows.size());
  for (TillRefundRow& r : rows) {
    RefundSplit split;
    if (auto it = splits.find(r.rkey); it != splits.end()) {
      split = it->second;
    } else {
      auto found = elsewhere.find(r.order_id);
      if (found == elsewhere.end()) {
        auto other = other_orders.find(r.order_id);
        found = elsewhere
                    .emplace(r.order_id, other != other_orders.end() ? refund_splits(std::move(other->second))
                                                                     : std::map<std::string, RefundSplit>())
                    .first;
      }
      if (auto it = found->second.find(r.rkey); it != found->second.end()) split = it->second;
    }
    out.push_back(TillRefundFigures{std::move(r.method), r.amount, split.tax, split.service_charge, r.is_cash});
  }
  return out;
}

}  // namespace

Result<std::optional<TillReportRows>> read_till_report_rows(ledger::LedgerConn db, std::string_view till_id) {
  TillRowsReader reader(till_id);
  for (;;) {
    auto more = reader.step(db);
    if (!more) return fail(std::move(more.error()));
    if (!*more) break;
  }
  if (!reader.found()) return std::optional<TillReportRows>{};
  return std::optional<TillReportRows>{reader.take()};
}

LedgerTillReport till_report_from_rows(TillReportRows rows, std::span<const menu::CachedPaymentMethod> methods) {
  LedgerTillReport report;
  report.complete = rows.complete;
  const std::int64_t opening_cash = ledger::json_int(rows.till, "opening_cash").value_or(0);
  const std::optional<std::int64_t> closing_cash_system = ledger::json_int(rows.till, "closing_cash_system");
  report.till = std::move(rows.till);

  std::vector<TillOrderFigures> orders =
      order_figures(std::move(rows.orders), std::move(rows.payments), rows.open_creates);
  std::vector<LedgerCashMovement> movements = movements_of(std::move(rows.cash));
  const auto splits = split_till_order_refunds(orders, std::move(rows.order_refunds));
  const std::vector<TillRefundFigures> refunds =
      refund_figures(std::move(rows.till_refunds), splits, std::move(rows.other_orders));

  report.figures = till_report_figures(opening_cash, closing_cash_system, orders, movements, refunds, methods);
  report.cash_movements = std::move(movements);
  report.open_op_count = rows.open_op_count;
  report.unconfirmed_count = rows.unconfirmed_count;
  report.spot_views = std::move(rows.spot_views);
  return report;
}

Result<std::optional<LedgerTillReport>> ledger_till_report(ledger::LedgerConn db, std::string_view till_id,
                                                           std::span<const menu::CachedPaymentMethod> methods) {
  auto rows = read_till_report_rows(db, till_id);
  if (!rows) return fail(std::move(rows.error()));
  if (!*rows) return std::optional<LedgerTillReport>{};
  return std::optional<LedgerTillReport>{till_report_from_rows(std::move(**rows), methods)};
}

namespace {

// The rows of a till's report, one step of reading (TillRowsReader) to each hold of the store
// lock. The store has one connection and this process is its only writer, so when the count of
// rows it has changed stays the same from the first hold to the last, nothing was written in
// between and the steps read what one hold would have. When something was, the reading starts
// over; after kAttempts such tries, everything is read in one hold.
constexpr int kAttempts = 3;

Result<std::optional<TillReportRows>> read_rows_between_writes(store::Store& store, std::string_view till_id) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    TillRowsReader reader(till_id);
    std::optional<std::int64_t> changes;
    bool written = false;
    for (bool more = true; more;) {
      if (changes) store.let_waiters_in();
      auto locked = store.store_lock();
      const std::int64_t now = locked.conn().total_changes();
      if (changes && *changes != now) {
        written = true;
        break;
      }
      changes = now;
      auto r = reader.step(ledger::ledger_conn(locked));
      if (!r) return fail(std::move(r.error()));
      more = *r;
    }
    if (written) continue;
    if (!reader.found()) return std::optional<TillReportRows>{};
    return std::optional<TillReportRows>{reader.take()};
  }
  auto locked = store.store_lock();
  return read_till_report_rows(ledger::ledger_conn(locked), till_id);
}

}  // namespace

Result<std::optional<LedgerTillReport>> till_report_from_ledger(store::Store& store, std::string_view till_id) {
  const std::vector<menu::CachedPaymentMethod> methods = menu::cached_payment_methods(store);
  auto rows = read_rows_between_writes(store, till_id);
  if (!rows) return fail(std::move(rows.error()));
  if (!*rows) return std::optional<LedgerTillReport>{};
  return std::optional<LedgerTillReport>{till_report_from_rows(std::move(**rows), methods)};
}

bool till_is_complete(store::Store& store, std::string_view till_id) {
  auto locked = store.store_lock();
  auto r = locked.conn().query_optional<std::int64_t>("SELECT complete FROM ledger_tills WHERE id=?1", till_id);
  return r && *r && **r == 1;
}

}  // namespace velto::till
