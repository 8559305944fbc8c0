// Enrolling this terminal, bound to the core: activation by code and the branch list of a
// signed-in manager (the exchanges themselves are core/auth/activation.h's).
//
// activate_device: auth::activate_device with the core's network state, store and sleeper, the
// LAN device id and the device code (session::ensure_device_code: made and stored on first use).
// list_branches: the session first (unauthenticated "not signed in" without one, validation
// "org_id" "session has no org" without an organisation; nothing sent), then
// auth::list_active_branches for its organisation on the core's sleeper.
//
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
// Not built yet: answers the readiness as it stands, without a probe or a replay.
session::ReconfigureReadinessView reconfigure_push_now(Core& core);

}  // namespace velto
