/*
 * Fetches the branch's kitchen stations within a time limit, replaces the cached list and then
 * announces the change, returning at the first step that fails.
 */
#include "core/sync/kitchen_stations_refresh.h"

#include <stop_token>
#include <utility>

#include "api/kitchen_api.h"
#include "core/store/names.h"
#include "core/tables/kitchen_stations.h"

namespace velto::sync {

Result<void> refresh_kitchen_stations_cache(store::Store& store, const net::NetState& net,
                                            const std::string& branch_id, std::chrono::milliseconds limit) {
  const api::ApiConfiguration config = net.api_configuration();
  auto stations = net::bounded_server_call(
      [&](std::stop_token stop) { return api::ListStations(config, branch_id, std::move(stop)); }, limit);
  if (!stations) return fail(std::move(stations.error()));
  if (auto written = tables::write_kitchen_stations_cache(store, *stations); !written) return written;
  // Comes after the write has succeeded, so a receiver that reads the cache on this notice finds
  // the new list.
  store.publish_view_change(store::view::sync);
  return {};
}

}  // namespace velto::sync
