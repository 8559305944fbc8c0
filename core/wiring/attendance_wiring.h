// The core's attendance link: the staff area's calls (core/staff/attendance_link.h,
// attendance_calls.h, attendance_pay_out.h) bound to what the core holds for them (the store,
// the network state, the session, the event log, the current language). The bridge calls these.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/staff/attendance_calls.h"
#include "core/staff/attendance_link.h"

namespace velto {

class Core;

// The host of a queued attendance call: the core's parts and language now; "online" marks the
// session as the drain does.
staff::AttendanceHost attendance_host(Core& core);

void refresh_org_modules(Core& core, std::string_view org_id);
bool has_cached_org_modules(Core& core);
bool till_wenra_on(Core& core);
Result<std::vector<staff::BranchPersonView>> branch_people(Core& core);
Result<staff::TillPunchView> till_punch(Core& core, std::string_view pin);
std::vector<std::string> take_pay_out_notices(Core& core);

}  // namespace velto
