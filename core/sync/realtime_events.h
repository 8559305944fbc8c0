// What the realtime stream tells the sync area (the core's link of the sink chain calls these).
//
// note_realtime_event, for every event: stamps the scheduler's last realtime event (monotonic),
// publishes the views the event type changes (event_views.h) and asks for a sync soon.
// note_realtime_connection, for a connection change: sets the scheduler's realtime_connected,
// stamps, publishes "sync", then asks for a sync soon (connected) or starts the periodic loop
// (not connected). Neither fails.
#pragma once

#include <string_view>

#include "base/time/clock.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"

namespace velto::sync {

void note_realtime_event(Scheduler& scheduler, store::Store& store, const Clock& clock, std::string_view event_type);
void note_realtime_connection(Scheduler& scheduler, store::Store& store, const Clock& clock, bool connected);

}  // namespace velto::sync
