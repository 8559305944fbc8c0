// The refresh of the kitchen stations cache (core/tables/kitchen_stations.h): one GET
// "/kitchen/stations" for the branch under net::bounded_server_call (5 s unless a caller, a test,
// shortens it; late is offline "the server did not answer in time"), the reply's stations written
// whole to kv "cache:kds_stations" and then the view "sync" published once. Every failure (late,
// transport, status, decode, the write) is returned with nothing written and nothing published,
// so the old list stays. It holds the store and the network state only, so it may run on a core
// task (start_kitchen_stations_refresh in core/wiring/stations_wiring.h); its starter drops the
// result.
#pragma once

#include <chrono>
#include <string>

#include "base/error.h"
#include "core/net/bounded_call.h"
#include "core/net/net_state.h"
#include "core/store/store.h"

namespace velto::sync {

Result<void> refresh_kitchen_stations_cache(store::Store& store, const net::NetState& net,
                                            const std::string& branch_id,
                                            std::chrono::milliseconds limit = net::kServerCallLimit);

}  // namespace velto::sync
