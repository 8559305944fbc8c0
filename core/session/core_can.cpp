#include "core/session/core_can.h"

#include <algorithm>

namespace velto::session {

bool core_can(const SessionSlot& session, std::string_view key) {
  const auto state = session.state();
  if (!state || !state->authz) return false;
  const auto& caps = state->authz->capabilities;
  return std::find(caps.begin(), caps.end(), key) != caps.end();
}

}  // namespace velto::session
