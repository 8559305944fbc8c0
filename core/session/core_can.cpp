/*
 * Answers capability questions about whoever is signed in by taking the slot's state once per call
 * and leaving the rule to session_can. The service charge rule reads the permission rows directly,
 * so grants play no part in it.
 */
#include "core/session/core_can.h"

#include <algorithm>

#include "core/session/capability_catalogue.h"
#include "core/session/session_can.h"

namespace velto::session {

bool core_can(const SessionSlot& session, std::string_view key) {
  const auto state = session.state();
  return state && session_can(*state, key);
}

std::vector<std::string> session_capabilities(const SessionSlot& session) {
  std::vector<std::string> keys;
  const auto state = session.state();
  if (!state) return keys;
  for (const CapabilityMeta& row : capability_rows()) {
    if (session_can(*state, row.key)) keys.emplace_back(row.key);
  }
  return keys;
}

bool can_waive_service_charge(const SessionSlot& session) {
  const auto state = session.state();
  if (!state || !state->snapshot.permissions_loaded) return false;
  // One granted row is enough: a refused duplicate beside it does not cancel it.
  return std::ranges::any_of(state->permissions, [](const api::UserPermissionItem& p) {
    return p.resource == "orders" && p.action == "waive_service" && p.granted;
  });
}

}  // namespace velto::session
