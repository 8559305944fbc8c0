// core_can: whether the signed-in session grants a capability key ("reports.pos_metrics").
//
// Small version: true exactly when a session is signed in, its authorisation grants are loaded
// and their capability list names the key byte for byte. No session, no grants or an unlisted key
// gives false. The full decision (limits, ask-a-manager, the offline snapshot) arrives with the
// permissions subsystem; callers already ask through this one function. Thread-safe: reads a copy
// of the session under its lock.
#pragma once

#include <string_view>

#include "core/session/session.h"

namespace velto::session {

bool core_can(const SessionSlot& session, std::string_view key);

}  // namespace velto::session
