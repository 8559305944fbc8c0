// core_can: whether the signed-in session holds a capability key ("reports.pos_metrics"):
// no while nobody is signed in, else session_can (session_can.h) of a copy of the session.
// Thread-safe: reads a copy of the session under its lock.
#pragma once

#include <string_view>

#include "core/session/session.h"

namespace velto::session {

bool core_can(const SessionSlot& session, std::string_view key);

}  // namespace velto::session
