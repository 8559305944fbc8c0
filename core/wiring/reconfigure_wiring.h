// The reconfiguration of this terminal as the core runs it: the readiness summary over its outbox,
// its open tills and its last push check; the guarded start; the reconfiguration itself.
//
// reconfigure_device, in order (no readiness test of its own; start_reconfigure makes it):
//   1. the kept settings (session::device_config_kept_on_reconfigure of the stored ones);
//   2. with a database file: the marker (session::reconfigure_marker_text with the LAN device id
//      in use); a failed write is internal "marker: ..." and nothing else has changed;
//   3. the realtime stream stopped, the LAN stopped, the bearer token cleared, the session removed;
//   4. the wipe (session::wipe_store_for_reconfigure, only while the store holds that id; without a
//      database file, this terminal's temporary asset folder removed too, when the id is a UUID);
//      its error is returned, the marker staying for a store failure;
//   5. the new id given to the network layer; the menu view, the sync note, the push check, the
//      offline pause and the event log back to their start values.
// The app route is device set-up afterwards (no branch bound).
#pragma once

#include "base/error.h"
#include "core/session/reconfigure_gate.h"

namespace velto {

class Core;

Result<session::ReconfigureReadinessView> reconfigure_block_summary(Core& core);
session::ReconfigureReadinessView reconfigure_readiness_report(Core& core);
Result<void> start_reconfigure(Core& core);
Result<void> reconfigure_device(Core& core);

}  // namespace velto
