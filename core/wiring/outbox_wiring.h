// The core's outbox drain: the values one pass reads of the terminal (the display locale of the
// dead items' texts, this terminal's LAN device id and device code), read from the core when the
// pass is asked for, handed to the sync area's drain (core/sync/outbox_drain.h). The scheduler's
// kick, the event publisher and the tests all drain through here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/sync/outbox_drain.h"

namespace velto {

class Core;

// The values of one pass, read now. Makes and stores the device code when the terminal has none
// yet (an opening sent by the pass needs it).
sync::DrainValues drain_values(Core& core);
// One pass of the core's drain with drain_values read as it starts.
Result<void> flush_outbox(Core& core);
// After a local command committed: the core's event publisher drains once and announces the
// listed items still queued (sync/event_publisher.h). Never waits.
void publish_events(Core& core, std::vector<std::string> ids);
// One till's dead items back to pending with a clean slate (store::outbox_revive_dead_for_till,
// the id as given), then one pass of the drain, waited for; the number revived. The pass's outcome
// (offline, refused, failed) is not the answer's: only a failed revive fails, and then no pass runs.
Result<std::uint32_t> retry_till_outbox(Core& core, std::string_view till_id);

}  // namespace velto
