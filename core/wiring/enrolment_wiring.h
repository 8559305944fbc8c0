// Enrolling this terminal: activation by code, the branch list of a signed-in manager and the
// reconfiguration's "push now".
//
// Not built yet (each says so rather than pretending):
// - activate_device and list_branches send nothing to the service and fail with internal
//   "not available in this build yet"; nothing is stored.
// - reconfigure_push_now neither probes the service nor replays the outbox yet: it answers the
//   readiness as it stands (reconfigure_readiness_report), so a terminal with pending items or
//   without a confirmed push still shows its blockers.
#pragma once

#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/session/branch_view.h"
#include "core/session/reconfigure_gate.h"

namespace velto {

class Core;

Result<session::BranchView> activate_device(Core& core, std::string_view code);
Result<std::vector<session::BranchView>> list_branches(Core& core);
session::ReconfigureReadinessView reconfigure_push_now(Core& core);

}  // namespace velto
