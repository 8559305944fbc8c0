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
    "SELECT entity_id FROM outbox WHERE status IN ('pending','inflight','dead') AND status<>'acked' AND op_type='create_order'\n"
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

// Steps `sql` bound to `args`, handing each row mapped to T... (Statement::row) to `each`.
template <class... T, class Each, class... A>
Result<void> for_each_row(sqlite::Connection& conn, std::string_view sql, Each&& each, const A&... args) {
  auto st = conn.prepare_cached(sql);
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  if (auto b = st->bind_all(args...); !b) return fail(sqlite::to_velto_error(b.error()));
  for (;;) {
    auto s = st->step();
    if (!s) return fail(sqlite::to_velto_error(s.error()));
    if (*s == sqlite::Step::done) return {};
    auto row = st->template row<T...>();
    if (!row) return fail(sqlite::to_velto_error(row.error()));
    each(std::move(*row));
  }
}

// The orders of a till are read this many at a time, each slice with its payment legs and the
// refunds naming it: when the store lets other callers in between the slices, none waits longer
// than one slice takes.
constexpr std::size_t kSliceOrders = 500;

// What splitting the refunds of an order needs, kept for the orders that refunds name.
struct NamedOrder {
  std::size_t index = 0;  // the order's place among the till's orders
  std::int64_t total = 0;
  std::int64_t tax = 0;
  std::int64_t service_charge = 0;
  bool counted = false;  // neither refunded nor voided: its refunded shares net out of its figures
};

// An id that refunds name: the order whose local key it is, else the one whose server id it is.
struct NamedId {
  std::optional<NamedOrder> by_key;
  std::optional<NamedOrder> by_server_id;
};

// A refund naming one of the till's orders, by its local key or its server id.
struct OrderRefund {
  OrderRefundRow row;
  std::string order_id;
};

// One refund issued in the till.
struct TillRefund {
  std::string rkey;
  std::int64_t amount = 0;
  std::string method;
  bool is_cash = false;
  std::string order_id;
};

// Reads one till's report in steps, each on a held connection: the head (the till, the keys of
// its orders, its cash movements, the open create commands, its spot checks), the orders in
// slices, the counts, and the refunds issued in the till with the orders of other tills they name.
// Each slice is folded into the figures as it is read (TillFiguresFold) and dropped: what is kept
// from step to step is the sums, the cash movements and spot checks the report lists, and the
// refunds naming the till's orders with those orders' figures, so a large till costs no more
// memory than one slice. The steps read what one read would, provided nothing is written between
// them.
class TillReportReader {
 public:
  // `methods`: the branch's cached payment methods, which outlive the reader.
  TillReportReader(std::string_view till_id, std::span<const menu::CachedPaymentMethod> methods)
      : till_id_(till_id), methods_(methods) {}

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

  // The report, once every step has run. Pure.
  LedgerTillReport finish(std::span<const menu::CachedPaymentMethod> methods) && {
    split_order_refunds_of_the_till();
    for (TillRefund& r : till_refunds_) {
      RefundSplit split;
      if (auto it = splits_.find(r.rkey); it != splits_.end()) {
        split = it->second;
      } else if (auto other = elsewhere_.find(r.order_id); other != elsewhere_.end()) {
        if (auto it = other->second.find(r.rkey); it != other->second.end()) split = it->second;
      }
      fold_.add_refund(TillRefundFigures{std::move(r.method), r.amount, split.tax, split.service_charge, r.is_cash});
    }
    std::vector<LedgerCashMovement> movements = resolve_cash_corrections(cash_);
    for (const LedgerCashMovement& m : movements) fold_.add_movement(m);

    LedgerTillReport report;
    report.complete = complete_;
    report.figures = fold_.finish(ledger::json_int(till_, "opening_cash").value_or(0),
                                  ledger::json_int(till_, "closing_cash_system"), methods);
    report.till = std::move(till_);
    report.cash_movements = std::move(movements);
    report.open_op_count = open_op_count_;
    report.unconfirmed_count = unconfirmed_count_;
    report.spot_views = std::move(spot_views_);
    return report;
  }

 private:
  enum class Stage : std::uint8_t { head, slices, counts, refunds, done };

  Result<bool> head(ledger::LedgerConn db) {
    auto till_row = db.conn.query_optional<std::string, std::int64_t, std::int64_t>(kTillSql, till_id_);
    if (!till_row) return fail(sqlite::to_velto_error(till_row.error()));
    if (!*till_row) return false;
    till_ = ledger::parse_lenient(std::get<0>(**till_row));
    complete_ = std::get<1>(**till_row) != 0;

    auto rowids = db.conn.query_all<std::int64_t>(kOrderRowidsSql, till_id_);
    if (!rowids) return fail(sqlite::to_velto_error(rowids.error()));
    rowids_ = std::move(*rowids);

    static constexpr std::string_view kCashKeys[] = {"moved_by_name", "note"};
    auto cash = for_each_row<std::string, std::optional<std::string>, std::int64_t, std::string,
                             std::optional<std::string>, std::string, std::string>(
        db.conn, kCashSql,
        [&](auto&& row) {
          auto& [ckey, server_id, amount, kind, corrects_id, created_at, raw] = row;
          const json::Value v = json::parse_members(raw, kCashKeys).value_or(json::Value());
          cash_.push_back(TillCashRow{std::move(ckey), std::move(server_id), std::move(kind),
                                      json_string_or_empty(v, "note"), json_string_or_empty(v, "moved_by_name"),
                                      std::move(created_at), std::move(corrects_id), amount});
        },
        till_id_);
    if (!cash) return fail(std::move(cash.error()));

    auto creates = for_each_row<std::string>(
        db.conn, kOpenCreatesSql, [&](std::string&& okey) { open_creates_.insert(std::move(okey)); });
    if (!creates) return fail(std::move(creates.error()));

    auto spots = list_spot_views(db, till_id_);
    if (!spots) return fail(std::move(spots.error()));
    spot_views_ = std::move(*spots);
    return true;
  }

  // The next slice of orders with their payment legs, and the refunds naming them not read
  // before; each order is folded into the figures, and kept only when a refund names it.
  Result<void> slice(ledger::LedgerConn db) {
    const std::size_t end = std::min(rowids_.size(), next_ + kSliceOrders);
    json::Array rowids;
    rowids.reserve(end - next_);
    for (; next_ < end; ++next_) rowids.emplace_back(rowids_[next_]);

    std::vector<TillOrderFigures> orders;
    orders.reserve(rowids.size());
    std::unordered_map<std::string_view, std::size_t> by_key;  // into orders
    by_key.reserve(rowids.size());
    json::Array okeys;
    json::Array ids;  // local keys and server ids
    okeys.reserve(rowids.size());
    ids.reserve(2 * rowids.size());
    auto read = for_each_row<std::string, std::string, std::string, std::int64_t, std::int64_t,
                             std::optional<std::string>, std::optional<std::int64_t>, std::int64_t, std::int64_t,
                             std::optional<std::string>, std::string>(
        db.conn, kOrdersSql,
        [&](auto&& row) {
          auto& [okey, status, method, total, tip, tip_method, tip_cash, srv_seq, acked, server_id, raw] = row;
          const std::int64_t pending = open_creates_.contains(okey) ? 1 : 0;
          // The service's record of a sale carries no tip cash flag: a tip it did not record is
          // told cash by the branch's methods, as the sale's own legs are ("Cash" is the cash
          // method's name), so the drawer expects the cash tip of a sale the feed brought back.
          if (!tip_cash && tip > 0)
            tip_cash = menu::method_is_cash(methods_, tip_method ? std::string_view(*tip_method) : std::string_view(method));
          orders.push_back(summarize_till_order(
              TillOrderRow{std::move(okey), std::move(status), std::move(method), total, tip, std::move(tip_method),
                           tip_cash, srv_seq, acked, pending, std::move(server_id), std::move(raw)},
              {}));
        },
        json::to_string(json::Value(std::move(rowids))), till_id_);
    if (!read) return fail(std::move(read.error()));
    for (std::size_t i = 0; i < orders.size(); ++i) {
      const TillOrderFigures& o = orders[i];
      by_key.emplace(o.okey, i);
      okeys.emplace_back(o.okey);
      ids.emplace_back(o.okey);
      if (o.server_id && *o.server_id != o.okey) ids.emplace_back(*o.server_id);
    }

    auto pays = for_each_row<std::string, std::int64_t, std::string, std::int64_t, std::optional<std::int64_t>>(
        db.conn, kPaymentsSql,
        [&](auto&& row) {
          auto& [okey, idx, method, amount, is_cash] = row;
          const auto it = by_key.find(okey);
          if (it == by_key.end()) return;
          const bool cash = is_cash ? *is_cash != 0 : method == "cash";
          orders[it->second].tenders.push_back(OrderTender{std::move(method), amount, cash});
        },
        json::to_string(json::Value(std::move(okeys))));
    if (!pays) return fail(std::move(pays.error()));

    // An id asked again (one order's server id being another's local key) finds refunds already
    // read: each refund is kept once.
    auto refunds = for_each_row<std::string, std::int64_t, std::string, std::string, std::string>(
        db.conn, kOrderRefundsSql,
        [&](auto&& row) {
          auto& [rkey, amount, issued_at, raw, order_id] = row;
          if (!refund_keys_.insert(rkey).second) return;
          named_.try_emplace(order_id);
          order_refunds_.push_back(
              OrderRefund{OrderRefundRow{std::move(rkey), amount, std::move(issued_at), std::move(raw)},
                          std::move(order_id)});
        },
        json::to_string(json::Value(std::move(ids))));
    if (!refunds) return fail(std::move(refunds.error()));

    for (const TillOrderFigures& o : orders) {
      const NamedOrder named{orders_read_++, o.total_amount, o.tax_amount, o.service_charge_amount,
                             o.status != "refunded" && o.status != "voided"};
      if (auto it = named_.find(o.okey); it != named_.end()) it->second.by_key = named;
      if (o.server_id) {
        if (auto it = named_.find(*o.server_id); it != named_.end() && !it->second.by_server_id) {
          it->second.by_server_id = named;
        }
      }
      fold_.add_order(o);
    }
    return {};
  }

  Result<void> counts(ledger::LedgerConn db) {
    auto open_ops = narrow_count(ledger::till_open_op_counts(db, till_id_), "open_op_count");
    if (!open_ops) return fail(std::move(open_ops.error()));
    open_op_count_ = *open_ops;
    const std::string branch_id = json_string_or_empty(till_, "branch_id");
    auto cursor = ledger::read_sync_cursor(db, branch_id);
    if (!cursor) return fail(std::move(cursor.error()));
    auto unconfirmed = narrow_count(ledger::till_unconfirmed_counts(db, till_id_, *cursor), "unconfirmed_count");
    if (!unconfirmed) return fail(std::move(unconfirmed.error()));
    unconfirmed_count_ = *unconfirmed;
    return {};
  }

  // The refunds issued in the till, and for those that name an order of another till, the split
  // of that order's refunds.
  Result<void> till_refunds(ledger::LedgerConn db) {
    Result<void> other_failed;
    auto till = for_each_row<std::string, std::int64_t, std::string, std::int64_t, std::string>(
        db.conn, kTillRefundsSql,
        [&](auto&& row) {
          auto& [rkey, amount, method, is_cash, order_id] = row;
          if (other_failed && !refund_keys_.contains(rkey) && !elsewhere_.contains(order_id)) {
            auto other = read_order_refunds(db, order_id);
            if (!other) {
              other_failed = fail(std::move(other.error()));
            } else {
              elsewhere_.emplace(order_id, refund_splits(std::move(*other)));
            }
          }
          till_refunds_.push_back(
              TillRefund{std::move(rkey), amount, std::move(method), is_cash != 0, std::move(order_id)});
        },
        till_id_);
    if (!till) return fail(std::move(till.error()));
    return other_failed;
  }

  // Splits the refunds of the till's orders, each order's over all of them: fills splits_ by
  // refund key and nets each counted order's refunded shares out of the figures.
  void split_order_refunds_of_the_till() {
    std::map<std::size_t, std::pair<NamedOrder, std::vector<OrderRefundRow>>> by_order;
    for (OrderRefund& r : order_refunds_) {
      const auto it = named_.find(r.order_id);
      if (it == named_.end()) continue;
      const std::optional<NamedOrder>& order = it->second.by_key ? it->second.by_key : it->second.by_server_id;
      if (!order) continue;
      auto& [named, rows] = by_order[order->index];
      named = *order;
      rows.push_back(std::move(r.row));
    }
    for (auto& [index, group] : by_order) {
      auto& [o, rows] = group;
      std::int64_t tax = 0;
      std::int64_t sc = 0;
      for (auto& [rkey, split] : split_order_refunds(o.total, o.tax, o.service_charge, std::move(rows))) {
        tax = saturating_add(tax, split.tax);
        sc = saturating_add(sc, split.service_charge);
        splits_.insert_or_assign(std::move(rkey), split);
      }
      if (o.counted) fold_.take_refunded_shares(tax, sc);
    }
  }

  // The query: constant after construction.
  std::string till_id_;
  std::span<const menu::CachedPaymentMethod> methods_;

  // Reading.
  Stage stage_ = Stage::head;
  bool found_ = false;
  std::vector<std::int64_t> rowids_;  // the till's orders
  std::size_t next_ = 0;              // the first of them not yet read
  std::size_t orders_read_ = 0;
  std::unordered_set<std::string> open_creates_;  // orders whose create command is still open

  // What the report keeps.
  json::Value till_;
  bool complete_ = false;
  TillFiguresFold fold_;
  std::vector<TillCashRow> cash_;
  std::vector<SpotViewLineView> spot_views_;
  std::uint32_t open_op_count_ = 0;
  std::uint32_t unconfirmed_count_ = 0;
  std::unordered_set<std::string> refund_keys_;            // the refunds naming the till's orders
  std::vector<OrderRefund> order_refunds_;                 // the same, whatever till issued them
  std::unordered_map<std::string, NamedId> named_;         // the ids those refunds name
  std::vector<TillRefund> till_refunds_;                   // issued in the till, by rkey
  std::unordered_map<std::string, std::map<std::string, RefundSplit>> elsewhere_;  // orders of other tills
  std::unordered_map<std::string, RefundSplit> splits_;   // of the till's orders' refunds, by refund key
};

}  // namespace

namespace {

// Every step of `reader` on one held connection.
Result<void> read_in_one_hold(TillReportReader& reader, ledger::LedgerConn db) {
  for (;;) {
    auto more = reader.step(db);
    if (!more) return fail(std::move(more.error()));
    if (!*more) return {};
  }
}

}  // namespace

Result<std::optional<LedgerTillReport>> ledger_till_report(ledger::LedgerConn db, std::string_view till_id,
                                                           std::span<const menu::CachedPaymentMethod> methods) {
  TillReportReader reader(till_id, methods);
  if (auto r = read_in_one_hold(reader, db); !r) return fail(std::move(r.error()));
  if (!reader.found()) return std::optional<LedgerTillReport>{};
  return std::optional<LedgerTillReport>{std::move(reader).finish(methods)};
}

namespace {

// A till's report read one step (TillReportReader) to each hold of the store lock. The store has
// one connection and this process is its only writer, so when the count of rows it has changed
// stays the same from the first hold to the last, nothing was written in between and the steps
// read what one hold would have. When something was, the reading starts over; after kAttempts
// such tries, everything is read in one hold.
constexpr int kAttempts = 3;

Result<TillReportReader> read_between_writes(store::Store& store, std::string_view till_id,
                                             std::span<const menu::CachedPaymentMethod> methods) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    TillReportReader reader(till_id, methods);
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
    if (!written) return reader;
  }
  TillReportReader reader(till_id, methods);
  auto locked = store.store_lock();
  if (auto r = read_in_one_hold(reader, ledger::ledger_conn(locked)); !r) return fail(std::move(r.error()));
  return reader;
}

}  // namespace

Result<std::optional<LedgerTillReport>> till_report_from_ledger(store::Store& store, std::string_view till_id) {
  const std::vector<menu::CachedPaymentMethod> methods = menu::cached_payment_methods(store);
  auto reader = read_between_writes(store, till_id, methods);
  if (!reader) return fail(std::move(reader.error()));
  if (!reader->found()) return std::optional<LedgerTillReport>{};
  return std::optional<LedgerTillReport>{std::move(*reader).finish(methods)};
}

bool till_is_complete(store::Store& store, std::string_view till_id) {
  auto locked = store.store_lock();
  auto r = locked.conn().query_optional<std::int64_t>("SELECT complete FROM ledger_tills WHERE id=?1", till_id);
  return r && *r && **r == 1;
}

bool till_has_queued_commands(store::Store& store, std::string_view till_id) {
  auto locked = store.store_lock();
  auto count = ledger::till_open_op_counts(ledger::LedgerConn{locked.conn(), locked.clock()}, till_id);
  return count && *count > 0;
}

}  // namespace velto::till
