// The server road of the sales metrics: the branch's POS metrics report fetched from the cloud
// service, as the figures the one view builder reads (metrics_view.h's FetchServerMetrics).
//
// server_metrics_fetch gives a fetch that runs BranchPosMetrics for (branch id, first day, last
// day) under bounded_server_call (`limit`, 5 s in the product; a late reply is offline "the server
// did not answer in time"), stores the report's zone as the branch zone (print::save_branch_tz:
// a known IANA name only), and turns the report into SalesFigures: its totals as they stand, its
// lists through put_server_lists. The fetch holds references to `store` and `net`; it is called
// while pos_metrics runs and must not outlive them. No store lock is held across the request.
#pragma once

#include <chrono>

#include "core/metrics/metrics_view.h"
#include "core/net/bounded_call.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::net {
class NetState;
}  // namespace velto::net

namespace velto::metrics {

FetchServerMetrics server_metrics_fetch(store::Store& store, const net::NetState& net,
                                        std::chrono::milliseconds limit = net::kServerCallLimit);

}  // namespace velto::metrics
