/*
 * Hands the core's parts to the activation and branch list exchanges, which do the network work,
 * and returns their results unchanged.
 */
#include "core/wiring/enrolment_wiring.h"

#include "core/auth/activation.h"
#include "core/core.h"
#include "core/session/device_code.h"
#include "core/wiring/print_wiring.h"
#include "core/wiring/reconfigure_wiring.h"

namespace velto {

Result<session::BranchView> activate_device(Core& core, std::string_view code) {
  // The device code is settled while the context is built, so on a first run it is already stored
  // before the activation request goes out.
  const auth::ActivationContext cx{.net = core.net(),
                                   .store = core.store(),
                                   .sleeper = core.sleeper(),
                                   .lan_device_id = core.lan_device_id(),
                                   .device_code = session::ensure_device_code(core.store())};
  return auth::activate_device(cx, code);
}

Result<std::vector<session::BranchView>> list_branches(Core& core) {
  auto org = session_org_branch(core);
  if (!org) return fail(std::move(org.error()));
  // The pair holds the organisation first; the session's branch is not used, as the list covers
  // the whole organisation.
  return auth::list_active_branches(core.net().api_configuration(), org->first, core.sleeper());
}

session::ReconfigureReadinessView reconfigure_push_now(Core& core) { return reconfigure_readiness_report(core); }

}  // namespace velto
