/*
 * Hands the stations cache refresh to a core task, so the caller doesn't wait on the network.
 */
#include "core/wiring/stations_wiring.h"

#include <utility>

#include "core/core.h"
#include "core/sync/kitchen_stations_refresh.h"

namespace velto {

void start_kitchen_stations_refresh(Core& core, std::chrono::milliseconds limit) {
  // Read before the task starts, so a later session change can't switch the branch being
  // refreshed.
  auto branch = core.session_branch_id();
  if (!branch) return;
  (void)core.spawn_task("velto-stations", [store = core.store_ptr(), net = core.net_ptr(),
                                           branch = std::move(*branch), limit](std::stop_token) {
    (void)sync::refresh_kitchen_stations_cache(*store, *net, branch, limit);
  });
}

}  // namespace velto
