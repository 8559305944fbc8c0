// The order history's search over every till of the branch: one page of the service's order list,
// with this terminal's sales the service has not confirmed yet in front of the first page.
//
// search_orders:
// 1. Signed out: unauthenticated "not signed in"; no branch: validation "branch_id".
// 2. An empty status, teller or payment method counts as absent; `from` / `to` count only when
//    they read as RFC 3339 times (then they are sent as those times).
// 3. Offline: offline "searching every till needs a connection", before any request.
// 4. GET /orders with branch_id, page (0 sent as 1), per_page 50, the filters present and
//    include_items false, bounded by `limit` on `sleeper` (offline "the server did not answer in
//    time"); the service's failures as every REST call's.
// 5. The first listed order's time zone becomes the branch's; each order its summary. A sale an
//    open void or refund of this terminal names (orders_with_open_acts, by server id or order_ref)
//    takes the status it has here, so a void sent a moment ago reads "voided" on the page too.
// 6. On page 1 without a teller filter: the unsynced local sales (unsynced_local_orders) that pass
//    the status, method and time filters (a sale whose time does not read passes only when no time
//    filter is set), in front, a sale the page already lists (by order_ref) dropped.
// `total` is the service's total (0 when below 1) plus the local sales kept, saturated at the
// 32-bit limit; `has_more` when the service's page x page size is below its total, in 64 bits.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/time/clock.h"
#include "core/ledger_ops/order_summaries.h"
#include "core/net/bounded_call.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::session {
class SessionSlot;
}  // namespace velto::session

namespace velto::net {
class NetState;
}  // namespace velto::net

namespace velto::ledger_ops {

inline constexpr std::int64_t kOrderSearchPageSize = 50;
inline constexpr std::string_view kSearchNeedsConnection = "searching every till needs a connection";

struct OrderSearchFilters {
  std::optional<std::string> status;
  std::optional<std::string> teller_name;
  std::optional<std::string> payment_method;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::uint32_t page = 0;
};

struct OrderSearchPage {
  std::vector<OrderSummaryView> orders;
  std::uint32_t page = 1;
  std::uint32_t total = 0;
  bool has_more = false;

  bool operator==(const OrderSearchPage&) const = default;
};

// A search page whose rows carry their payment legs.
struct OrderRowPage {
  std::vector<OrderRowView> rows;
  std::uint32_t page = 1;
  std::uint32_t total = 0;
  bool has_more = false;

  bool operator==(const OrderRowPage&) const = default;
};

OrderRowPage order_row_page(OrderSearchPage page);

Result<OrderSearchPage> search_orders(store::Store& store, const session::SessionSlot& session,
                                      const net::NetState& net, Sleeper& sleeper, const OrderSearchFilters& filters,
                                      std::chrono::nanoseconds limit = net::kServerCallLimit);

}  // namespace velto::ledger_ops
