#include "core/session/core_can.h"

#include <algorithm>

#include "core/session/session_can.h"

namespace velto::session {

bool core_can(const SessionSlot& session, std::string_view key) {
  const auto state = session.state();
  return state && session_can(*state, key);
}

bool can_waive_service_charge(const SessionSlot& session) {
  const auto state = session.state();
  if (!state || !state->snapshot.permissions_loaded) return false;
  return std::ranges::any_of(state->permissions, [](const api::UserPermissionItem& p) {
    return p.resource == "orders" && p.action == "waive_service" && p.granted;
  });
}

}  // namespace velto::session
