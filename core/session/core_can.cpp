#include "core/session/core_can.h"

#include "core/session/session_can.h"

namespace velto::session {

bool core_can(const SessionSlot& session, std::string_view key) {
  const auto state = session.state();
  return state && session_can(*state, key);
}

}  // namespace velto::session
