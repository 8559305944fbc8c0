// Bodies of the synchronisation, outbox and diagnostics calls.
#include "core/bridge/gen/api.h"
#include "core/core.h"
#include "core/sync/dead_items.h"
#include "core/sync/queue_views.h"
#include "core/wiring/realtime_wiring.h"

namespace velto::bridge::api {

void clear_logs(Core& core) { core.clear_logs(); }

std::int32_t clock_skew_minutes(Core& core) { return core.clock_skew_minutes(); }

Result<bool> discard_outbox_item(Core& core, std::string outbox_id) {
  return sync::discard_outbox_item(core.store(), outbox_id);
}

bool is_realtime_subscribed(Core& core) { return velto::is_realtime_subscribed(core); }

std::vector<sync::DiagLogView> recent_logs(Core& core) { return sync::recent_logs(core.event_log()); }

}  // namespace velto::bridge::api
