#include "core/metrics/sales_figures.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/json/reader.h"
#include "base/sqlite/transaction.h"
#include "base/time/civil.h"
#include "base/wide_int.h"
#include "core/metrics/metrics_order_row.h"
#include "core/metrics/metrics_window.h"
#include "rules/money.h"

namespace velto::metrics {

namespace {

constexpr std::string_view kRefundRowsSql =
    "SELECT r.order_id, r.amount, r.issued_at,\n"
    "                    COALESCE(json_extract(r.raw, '$.branch_id'), t.branch_id)\n"
    "               FROM ledger_refunds r LEFT JOIN ledger_tills t ON t.id = r.till_id";
// The payment legs of the same orders as kMetricsOrderRowsInDaysSql, in leg order per order: one
// statement for the window instead of one per order.
constexpr std::string_view kPaymentRowsInDaysSql =
    "SELECT p.okey, p.method, p.amount FROM ledger_orders o JOIN ledger_payments p ON p.okey = o.okey "
    "WHERE o.branch_id = ?1 AND o.created_at >= ?2 AND o.created_at < ?3 ORDER BY p.okey, p.idx";

struct TenderSum {
  i128 amount = 0;
  std::int64_t orders = 0;
};

struct ItemSum {
  i128 quantity = 0;
  i128 line_total = 0;
};

// Item rows merge under (menu item id, name).
using ItemKey = std::pair<std::optional<std::string>, std::string>;

struct Sums {
  i128 net = 0, gross = 0, refunded = 0, voided_amount = 0, issued_amount = 0;
  std::array<std::pair<std::int64_t, i128>, 24> hours{};
};

std::optional<DateTime> instant_of(std::string_view stamp) {
  auto t = DateTime::parse_rfc3339(stamp);
  if (!t) return std::nullopt;
  return *t;
}

// [from, to) by instant; offsets play no part.
bool in_window(const DateTime& t, const DateTime& from, const DateTime& to) {
  const auto instant = [](const DateTime& d) { return std::pair(d.unix_seconds, d.nanos); };
  return instant(t) >= instant(from) && instant(t) < instant(to);
}

// The UTC date of an instant moved by `days`, as "YYYY-MM-DD".
std::string utc_day_text(const DateTime& t, std::int64_t days) {
  const std::int64_t day = civil::floor_div(t.unix_seconds, 86'400) + days;
  const civil::Date d = civil::civil_from_days(day);
  return day_text(rules::LocalDate{static_cast<std::int32_t>(d.year), d.month, d.day});
}

i128 refunded_of(const std::unordered_map<std::string, i128>& refunds, const std::string& key) {
  const auto it = refunds.find(key);
  return it == refunds.end() ? 0 : it->second;
}

// Refunds: every row reduces its order; rows of this branch issued in the window count as issued.
Result<std::unordered_map<std::string, i128>> read_refunds(sqlite::Connection& conn, std::string_view branch_id,
                                                          const DateTime& from, const DateTime& to, SalesFigures& out,
                                                          Sums& sums) {
  auto refund_rows = conn.query_all<std::string, std::int64_t, std::string, std::optional<std::string>>(kRefundRowsSql);
  if (!refund_rows) return fail(sqlite::to_velto_error(refund_rows.error()));
  std::unordered_map<std::string, i128> refunded_by_order;
  for (const auto& [order_id, amount, issued_at, refund_branch] : *refund_rows) {
    refunded_by_order[order_id] += amount;
    if (!refund_branch || *refund_branch != branch_id) continue;
    const auto issued = instant_of(issued_at);
    if (!issued || !in_window(*issued, from, to)) continue;
    ++out.refunds_issued_count;
    sums.issued_amount += amount;
  }
  return refunded_by_order;
}

// The days around the window, the index's narrowing of the orders and their payment legs.
struct Days {
  std::string first, after_last;
};

// Orders of the branch, narrowed by index to the days around the window.
Result<std::vector<MetricsOrderRow>> read_orders(sqlite::Connection& conn, std::string_view branch_id, const Days& days) {
  std::vector<MetricsOrderRow> orders;
  auto st = conn.prepare_cached(kMetricsOrderRowsInDaysSql);
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  for (auto b : {st->bind(1, branch_id), st->bind(2, days.first), st->bind(3, days.after_last)}) {
    if (!b) return fail(sqlite::to_velto_error(b.error()));
  }
  for (;;) {
    auto row = read_metric_row(*st);
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    orders.push_back(std::move(**row));
  }
  return orders;
}

// What the sales of the window add up to, beside the figures themselves.
struct Counted {
  std::map<ItemKey, ItemSum> items;
  std::unordered_set<std::string_view> keys;  // the sales of the window, by key (into the orders read)
};

// The window's orders counted: voids and refunded sales apart, each sale's net by hour and its items.
Result<void> count_orders(sqlite::Connection& conn, const std::vector<MetricsOrderRow>& orders,
                          const std::unordered_map<std::string, i128>& refunded_by_order, const TimeZone& zone,
                          const DateTime& from, const DateTime& to, SalesFigures& out, Sums& sums, Counted& counted) {
  ItemLookupCache cache;
  for (const MetricsOrderRow& row : orders) {
    const auto created = instant_of(row.created_at);
    if (!created || !in_window(*created, from, to)) continue;
    if (row.status == "refunded") {
      ++out.refunded_orders_count;
      continue;
    }
    if (row.status == "voided") {
      ++out.voided_count;
      sums.voided_amount += row.total_minor;
      continue;
    }
    i128 refunded = row.server_id ? refunded_of(refunded_by_order, *row.server_id) : 0;
    if (row.server_id != row.order_key) refunded += refunded_of(refunded_by_order, row.order_key);
    const i128 net = i128{row.total_minor} - refunded;
    ++out.order_count;
    sums.refunded += refunded;
    sums.gross += row.total_minor;
    sums.net += net;
    auto& hour = sums.hours[zone.local_of(*created).hour];
    ++hour.first;
    hour.second += net;

    counted.keys.insert(row.order_key);

    // Only the items are read of the order (the rest is checked, as a whole parse would).
    static constexpr std::string_view kItemKeys[] = {"items"};
    const json::Value order = json::parse_members(row.raw, kItemKeys).value_or(json::Value());
    auto entries = order_item_entries(conn, row.order_key, order, cache);
    if (!entries) return fail(std::move(entries.error()));
    if (!*entries) {
      ++out.items_missing;
      continue;
    }
    for (ItemFigure& e : **entries) {
      ItemSum& s = counted.items[ItemKey{std::move(e.menu_item_id), std::move(e.name)}];
      s.quantity += e.quantity;
      s.line_total += e.line_total;
    }
  }
  return {};
}

// The sales' payment legs, summed by method as they are stepped: they come grouped by order, so an
// order counts once in each method it used.
Result<std::map<std::string, TenderSum, std::less<>>> sum_tenders(sqlite::Connection& conn, std::string_view branch_id,
                                                                 const Days& days,
                                                                 const std::unordered_set<std::string_view>& sales) {
  std::map<std::string, TenderSum, std::less<>> tenders;
  auto st = conn.prepare_cached(kPaymentRowsInDaysSql);
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  if (auto b = st->bind_all(branch_id, days.first, days.after_last); !b) return fail(sqlite::to_velto_error(b.error()));
  std::string okey;
  bool counted = false;
  std::vector<std::string> methods;  // of the order's legs so far
  for (bool first = true;; first = false) {
    auto step = st->step();
    if (!step) return fail(sqlite::to_velto_error(step.error()));
    if (*step == sqlite::Step::done) break;
    auto row = st->row<std::string, std::string, std::int64_t>();
    if (!row) return fail(sqlite::to_velto_error(row.error()));
    auto& [key, method, amount] = *row;
    if (first || key != okey) {
      okey = std::move(key);
      counted = sales.contains(okey);
      methods.clear();
    }
    if (!counted) continue;
    auto it = tenders.find(method);
    if (it == tenders.end()) it = tenders.emplace(method, TenderSum{}).first;
    it->second.amount += amount;
    if (std::find(methods.begin(), methods.end(), method) == methods.end()) {
      ++it->second.orders;
      methods.push_back(std::move(method));
    }
  }
  return tenders;
}

// The sums as figures: money saturated to 64 bits, the tenders by amount, the top items.
void settle_figures(const Sums& sums, const std::map<std::string, TenderSum, std::less<>>& tenders,
                    std::map<ItemKey, ItemSum>& items, SalesFigures& out) {
  out.net_sales = saturate_i64(sums.net);
  out.gross_sales = saturate_i64(sums.gross);
  out.refunded_amount = saturate_i64(sums.refunded);
  out.voided_amount = saturate_i64(sums.voided_amount);
  out.refunds_issued_amount = saturate_i64(sums.issued_amount);
  out.average_ticket = rules::div_round_half_up(out.net_sales, out.order_count);
  for (std::size_t h = 0; h < out.hourly.size(); ++h) {
    out.hourly[h] = HourFigure{sums.hours[h].first, saturate_i64(sums.hours[h].second)};
  }

  out.tenders.reserve(tenders.size());
  for (const auto& [method, t] : tenders) out.tenders.push_back({method, saturate_i64(t.amount), t.orders});
  std::stable_sort(out.tenders.begin(), out.tenders.end(), [](const TenderFigure& a, const TenderFigure& b) {
    return a.amount != b.amount ? a.amount > b.amount : a.method < b.method;
  });

  std::vector<ItemFigure> all_items;
  all_items.reserve(items.size());
  for (auto& [key, s] : items) {
    all_items.push_back({key.second, key.first, saturate_i64(s.quantity), saturate_i64(s.line_total)});
  }
  const std::size_t keep = std::min(all_items.size(), kTopItems);
  std::partial_sort(all_items.begin(), all_items.begin() + static_cast<std::ptrdiff_t>(keep), all_items.end(),
                    [](const ItemFigure& a, const ItemFigure& b) {
                      if (a.quantity != b.quantity) return a.quantity > b.quantity;
                      if (a.line_total != b.line_total) return a.line_total > b.line_total;
                      if (a.name != b.name) return a.name < b.name;
                      return a.menu_item_id < b.menu_item_id;
                    });
  all_items.resize(keep);
  out.top_items = std::move(all_items);
}

}  // namespace

Result<SalesFigures> compute_sales_figures(sqlite::Connection& conn, std::string_view branch_id, const TimeZone& zone,
                                           const DateTime& from, const DateTime& to) {
  // One read snapshot for every query (and one file lock instead of one per statement); a
  // caller's own transaction serves as it is. Nothing is written, so the guard only rolls back.
  std::optional<sqlite::Transaction> snapshot;
  if (!conn.in_transaction()) {
    auto tx = sqlite::Transaction::begin(conn, sqlite::Transaction::Kind::deferred);
    if (!tx) return fail(sqlite::to_velto_error(tx.error()));
    snapshot.emplace(std::move(*tx));
  }
  SalesFigures out;
  Sums sums;
  auto refunded_by_order = read_refunds(conn, branch_id, from, to, out, sums);
  if (!refunded_by_order) return fail(std::move(refunded_by_order.error()));
  const Days days{utc_day_text(from, -1), utc_day_text(to, 2)};
  auto orders = read_orders(conn, branch_id, days);
  if (!orders) return fail(std::move(orders.error()));
  Counted counted;
  if (auto c = count_orders(conn, *orders, *refunded_by_order, zone, from, to, out, sums, counted); !c)
    return fail(std::move(c.error()));
  auto tenders = sum_tenders(conn, branch_id, days, counted.keys);
  if (!tenders) return fail(std::move(tenders.error()));
  settle_figures(sums, *tenders, counted.items, out);
  return out;
}

}  // namespace velto::metrics
