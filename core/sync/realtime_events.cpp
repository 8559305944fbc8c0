/*
 * Each realtime signal updates the scheduler's state first, then publishes view changes and last
 * asks for syncing, so a reader that reacts to the publish finds the new state.
 */
#include "core/sync/realtime_events.h"

#include <string>
#include <vector>

#include "core/store/names.h"
#include "core/sync/event_views.h"

namespace velto::sync {

void note_realtime_event(Scheduler& scheduler, store::Store& store, const Clock& clock, std::string_view event_type) {
  scheduler.set_last_realtime_event(realtime_stamp_now(clock));
  const auto views = views_for_event_type(event_type);
  // An event type that maps to no view publishes nothing, yet it is still stamped and still asks
  // for a sync.
  if (!views.empty()) store.publish_view_changes(std::vector<std::string>(views.begin(), views.end()));
  scheduler.request_sync_soon();
}

void note_realtime_connection(Scheduler& scheduler, store::Store& store, const Clock& clock, bool connected) {
  scheduler.set_realtime_connected(connected);
  scheduler.set_last_realtime_event(realtime_stamp_now(clock));
  store.publish_view_change(store::view::sync);
  if (connected) {
    scheduler.request_sync_soon();
  } else {
    scheduler.start_sync_loop();
  }
}

}  // namespace velto::sync
