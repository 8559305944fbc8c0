#include "core/wiring/enrolment_wiring.h"

#include "core/wiring/reconfigure_wiring.h"

namespace velto {

namespace {
constexpr std::string_view kNotYet = "not available in this build yet";
}  // namespace

Result<session::BranchView> activate_device(Core&, std::string_view) {
  return fail(VeltoError::internal(std::string(kNotYet)));
}

Result<std::vector<session::BranchView>> list_branches(Core&) {
  return fail(VeltoError::internal(std::string(kNotYet)));
}

session::ReconfigureReadinessView reconfigure_push_now(Core& core) { return reconfigure_readiness_report(core); }

}  // namespace velto
