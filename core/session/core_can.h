// core_can: whether the signed-in session holds a capability key ("reports.pos_metrics"):
// no while nobody is signed in, else session_can (session_can.h) of a copy of the session.
// Thread-safe: reads a copy of the session under its lock.
//
// session_capabilities: every key of the capability catalogue (capability_catalogue.h) the
// signed-in session holds by session_can, in the catalogue's order; empty while nobody is signed
// in. One copy of the session serves the whole list.
//
// can_waive_service_charge: a session is signed in, its permissions are loaded and they grant
// "orders" / "waive_service"; no in every other case. The charge sheet's switch and the settle of
// a ticket ask the same rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/session/session.h"

namespace velto::session {

bool core_can(const SessionSlot& session, std::string_view key);

std::vector<std::string> session_capabilities(const SessionSlot& session);

bool can_waive_service_charge(const SessionSlot& session);

}  // namespace velto::session
