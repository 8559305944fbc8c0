/*
 * Each function hands a staff call the parts of the core it needs and returns the answer
 * unchanged, keeping nothing between calls. The cached-module checks and the pay-out notices need
 * only the store, while the people list and the till punch also take the network state and the
 * session.
 */
#include "core/wiring/attendance_wiring.h"

#include "core/core.h"
#include "core/obs/event_log.h"
#include "core/session/session.h"
#include "core/staff/attendance_pay_out.h"
#include "core/store/store.h"

namespace velto {

staff::AttendanceHost attendance_host(Core& core) {
  // The event log goes in by address, so the host must not outlive the core.
  return staff::AttendanceHost{core.store(), core.net(), core.session(), &core.event_log(), core.current_locale()};
}

void refresh_org_modules(Core& core, std::string_view org_id) {
  staff::refresh_org_modules(core.net(), core.store(), org_id);
}

bool has_cached_org_modules(Core& core) { return staff::has_cached_org_modules(core.store()); }

bool till_wenra_on(Core& core) { return staff::till_wenra_on(core.store()); }

Result<std::vector<staff::BranchPersonView>> branch_people(Core& core) {
  return staff::branch_people(core.net(), core.store(), core.session());
}

Result<staff::TillPunchView> till_punch(Core& core, std::string_view pin) {
  return staff::till_punch(core.net(), core.store(), core.session(), core.current_locale(), pin);
}

std::vector<std::string> take_pay_out_notices(Core& core) { return staff::take_pay_out_notices(core.store()); }

}  // namespace velto
