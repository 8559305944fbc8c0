// staff_wiring: the staff-drink area's view of the core (staff::StaffEnv): the cart's view, the
// clock with the server skew and that skew, and the LAN notice of a recorded drink, a broadcast
// through the core's LAN slot when the LAN runs.
//
// record_staff_drink: the bridge's call, staff::record_staff_drink with this view; once a drink is
// recorded the outbox drain is asked for (Scheduler::request_sync_soon).
#pragma once

#include <optional>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "core/staff/staff_drink_record.h"
#include "core/staff/staff_env.h"

namespace velto {

class Core;

// The references and callables live as long as `core`.
staff::StaffEnv staff_env(Core& core);

Result<staff::StaffDrinkRecordedView> record_staff_drink(Core& core, const staff::StaffDrinkInput& input,
                                                         const std::optional<api::ApprovalView>& approval);

}  // namespace velto
