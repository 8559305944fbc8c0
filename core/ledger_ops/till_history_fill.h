// The history fill of one till: every order of the till from the cloud service, written into the
// ledger as server rows where that loses nothing, and the till's report cached. Started by
// ensure_till_ledger (till_fill.h) on a core task; core/wiring/till_wiring.h runs it.
//
// fill_till_history, steps 3 to 7 under one time limit (15 s, counted on the core's Sleeper; when
// it passes, the request in flight is cancelled and the fill fails; what was committed stays):
// 1. the start sequence: till_max_srv_seq, 0 on failure;
// 2. the session's branch; none (signed out, no branch) fails the fill before any request;
// 3. pages of GET /orders?branch_id=&till_id=&page=N&per_page=200&include_items=false, from page
//    1 until page >= total_pages, an empty page, or page 50; a failing page discards every order
//    fetched and fails the fill, and no order is written;
// 4. the orders, each as write_order_json, stored with ledger_store_server_orders; "orders" is
//    published. A failed write fails the fill, so that the till is asked again;
// 5. GET /tills/{id}/report: a failure fails the fill; a report's time zone is kept as the branch
//    zone (print::save_branch_tz), the report cached (till_reports_put) and "tills" published.
// The fill succeeded when no step failed and the limit did not pass; its result is then the start
// sequence, which the caller records (TillFills::record_success).
//
// ledger_store_server_orders writes in one transaction, and only over what the server's unsent
// copy may replace: an order is skipped when it has no client key ("idempotency_key", else "id"),
// when a pending, inflight or dead outbox item names it, or when its row is local, acknowledged or
// carries a feed sequence; otherwise it is written as a server row (feed sequence and
// acknowledgement kept, no server copy). A failure rolls the whole write back and is returned;
// "orders" is published after every commit, also of nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "api/configuration.h"
#include "api/models/order_requests.h"
#include "api/models/orders.h"
#include "api/models/tills.h"
#include "api/rest_call.h"
#include "base/error.h"
#include "base/json/value.h"
#include "base/time/clock.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::net {
class NetState;
}  // namespace velto::net

namespace velto::ledger_ops {

inline constexpr std::chrono::seconds kTillFillLimit{15};
inline constexpr std::int64_t kFillPageSize = 200;
inline constexpr std::int64_t kFillMaxPages = 50;

// One page of the till's orders, without their lines.
api::ApiResult<api::PaginatedOrders> fetch_orders_page(const api::ApiConfiguration& config, std::string_view branch_id,
                                                       std::string_view till_id, std::int64_t page,
                                                       std::stop_token stop = {});

// The report of the till from the cloud service, with the approval that covers the request when
// there is one (and the device's credential beside it, when given). Writes nothing.
api::ApiResult<api::TillReportResponse> fetch_till_report(const net::NetState& net, std::string_view till_id,
                                                          const std::optional<api::ApprovalView>& approval,
                                                          std::stop_token stop = {},
                                                          const std::optional<std::string>& device_credential = std::nullopt);

// The till's report fetched with a manager's approval (a cash spot look) and the device's
// credential (session::device_credential), under the core's call limit counted on `sleeper`, and
// kept as the fill keeps it: its zone, the cached report, "tills" published. A failure is dropped: the look goes on with the local figures.
void refresh_till_report_with_approval(store::Store& store, const net::NetState& net, Sleeper& sleeper,
                                       std::string_view till_id, const api::ApprovalView& approval);

// The ledger JSON of a server order of the filled till: the order's own JSON with "till_id" set.
json::Value write_order_json(const api::Order& order, std::string_view till_id);

Result<void> ledger_store_server_orders(store::Store& store, std::span<const json::Value> orders);

struct TillFillInputs {
  store::Store& store;
  const net::NetState& net;
  Sleeper& sleeper;
  // The signed-in session's branch, asked when the fill reaches it.
  std::function<Result<std::string>()> branch_id;
  std::chrono::nanoseconds limit = kTillFillLimit;
};

// The fill (see the file comment): the start sequence when it succeeded, none when it failed.
// `stop` (the core going) cancels it like the limit.
std::optional<std::int64_t> fill_till_history(const TillFillInputs& in, std::string_view till_id,
                                              std::stop_token stop = {});

}  // namespace velto::ledger_ops
