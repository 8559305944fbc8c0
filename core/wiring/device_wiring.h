// set_device_code: the terminal's short code (net::normalize_device_code) stored in kv
// "device_code" and registered with the cloud service.
//
// Nothing kept of the text ends it without effect. The code goes to kv "device_code" (a storage
// failure is ignored); then, when net::device_registration_request gives a registration for the
// core's LAN device id and session, a background task sends it (net::register_device). Nothing
// waits for the registration and its outcome is dropped; nothing here fails.
//
// Small version: the LAN beacon's list of open tills is not refreshed yet (the LAN service does
// not exist yet).
#pragma once

#include <string_view>

#include "core/session/device_settings.h"

namespace velto {

class Core;

void set_device_code(Core& core, std::string_view text);

// app_route: session::route_decision over the stored device settings and a copy of the session;
// a teller's own till (looked up only when session::route_asks_own_till) is the one kv
// "device_till:" + the user id names, when its ledger row reads and is open (a failed read counts
// as no till).
session::AppRoute app_route(Core& core);

}  // namespace velto
