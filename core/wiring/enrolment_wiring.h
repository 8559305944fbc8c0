// Enrolling this terminal, bound to the core: activation by code and the branch list of a
// signed-in manager (the exchanges themselves are core/auth/activation.h's).
//
// activate_device: auth::activate_device with the core's network state, store and sleeper and
// the LAN device id.
// list_branches: the session first (unauthenticated "not signed in" without one, validation
// "org_id" "session has no org" without an organisation; nothing sent), then
// auth::list_active_branches for its organisation on the core's sleeper.
//
// The reconfiguration's "push now" sits beside sync_now (core/wiring/pull_wiring.h).
#pragma once

#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/session/branch_view.h"

namespace velto {

class Core;

Result<session::BranchView> activate_device(Core& core, std::string_view code);
Result<std::vector<session::BranchView>> list_branches(Core& core);

}  // namespace velto
