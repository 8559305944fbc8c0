// The start of the kitchen stations cache refresh (core/sync/kitchen_stations_refresh.h) on a core
// task, for the signed-in session's branch, as the kitchen display's station list asks for it when
// it falls back on the cache. Returns at once; the task's result is dropped (a failed refresh
// leaves the cache as it was). Nothing starts while nobody is signed in with a branch.
#pragma once

#include <chrono>

#include "core/net/bounded_call.h"

namespace velto {

class Core;

void start_kitchen_stations_refresh(Core& core, std::chrono::milliseconds limit = net::kServerCallLimit);

}  // namespace velto
