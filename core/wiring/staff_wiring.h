// staff_wiring: the staff-drink area's view of the core (staff::StaffEnv): the cart's view, the
// clock with the server skew and that skew, and the outbox drain a recorded drink starts. The LAN
// notice stays empty: the LAN peers are another subsystem, which binds it.
#pragma once

#include "core/staff/staff_env.h"

namespace velto {

class Core;

// The references and callables live as long as `core`.
staff::StaffEnv staff_env(Core& core);

}  // namespace velto
