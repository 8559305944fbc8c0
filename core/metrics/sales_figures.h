// SalesFigures: the figures of one metrics window, and compute_sales_figures, which takes them
// from the ledger of one branch over [from, to).
//
// What counts (orders of the branch created inside the window; refunds anywhere):
//   order status "refunded"  refunded_orders_count + 1, nothing else
//   order status "voided"    voided_count + 1, voided_amount + total, nothing else
//   any other status         a sale: order_count + 1, gross + total, refunded + its refunds,
//                            net + (total - its refunds); its hour in branch time; each payment
//                            leg to the tender of its exact method text (an order counts once per
//                            method); its items (order_item_entries) merged by (menu item id, name)
//   refund row               adds to its order's refunds whatever its time or branch (under the
//                            order's server id and, when different, its key); counted as issued
//                            when its branch (its JSON's "branch_id", else its till's) is this
//                            one and it was issued in the window
// A created_at or issued_at that does not read as RFC 3339 leaves that row out of the window.
// average_ticket = net / orders, rounded half up (10.5 -> 11, -10.5 -> -10); 0 without orders.
// tenders by amount descending, then method; top_items the first 10 by quantity descending,
// then line total descending, then name; hourly all 24 hours of branch time, hour 0 first.
// Sums are taken in 128 bits and saturated at the int64 limits.
//
// Runs on the caller's connection under the store lock, in the caller's transaction or else in a
// deferred read transaction of its own (one snapshot for all queries); every query's rows are read
// before the next step. A failed statement is internal "db: ..." and no
// partial figures come back; the item sources' failures come back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/sqlite/connection.h"
#include "base/time/datetime.h"
#include "base/time/zone.h"
#include "core/metrics/order_item_entries.h"

namespace velto::metrics {

struct TenderFigure {
  std::string method;  // as stored with the payment
  std::int64_t amount = 0;
  std::int64_t order_count = 0;  // orders that used the method

  bool operator==(const TenderFigure&) const = default;
};

struct HourFigure {
  std::int64_t order_count = 0;
  std::int64_t net = 0;

  bool operator==(const HourFigure&) const = default;
};

struct SalesFigures {
  std::vector<TenderFigure> tenders;
  std::vector<ItemFigure> top_items;
  std::array<HourFigure, 24> hourly{};  // hour of the day in branch time, hour 0 first
  std::int64_t net_sales = 0;
  std::int64_t gross_sales = 0;
  std::int64_t refunded_amount = 0;
  std::int64_t order_count = 0;
  std::int64_t average_ticket = 0;
  std::int64_t voided_count = 0;
  std::int64_t voided_amount = 0;
  std::int64_t refunded_orders_count = 0;
  std::int64_t refunds_issued_count = 0;
  std::int64_t refunds_issued_amount = 0;
  std::int64_t items_missing = 0;  // counted orders whose items were not found

  bool operator==(const SalesFigures&) const = default;
};

inline constexpr std::size_t kTopItems = 10;

Result<SalesFigures> compute_sales_figures(sqlite::Connection& conn, std::string_view branch_id, const TimeZone& zone,
                                           const DateTime& from, const DateTime& to);

}  // namespace velto::metrics
