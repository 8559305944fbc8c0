// Bodies of the synchronisation, outbox and diagnostics calls.
#include "core/bridge/gen/api.h"
#include "core/core.h"

namespace velto::bridge::api {

void clear_logs(Core& core) { core.clear_logs(); }

std::int32_t clock_skew_minutes(Core& core) { return core.clock_skew_minutes(); }

}  // namespace velto::bridge::api
