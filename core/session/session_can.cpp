/*
 * Answers what the session may do and which point-of-sale role it plays, using the most specific
 * source it has. Grants decide alone when present; otherwise loaded permission rows do, and before
 * those arrive a fixed list of pairs stands in. The role is derived from the same capability
 * answers once either source is there.
 */
#include "core/session/session_can.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/session/capability_catalogue.h"

namespace velto::session {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kDefaultPairs = {{
    {"orders", "create"},
    {"orders", "read"},
    {"payments", "create"},
    {"menu_items", "read"},
    {"categories", "read"},
    {"open_tickets", "create"},
    {"open_tickets", "read"},
    {"open_tickets", "update"},
    {"kitchen_orders", "read"},
    {"kitchen_orders", "update"},
}};

}  // namespace

// Once permissions are loaded the defaults no longer count: an empty list denies even
// orders/create, which was allowed before.
bool grants_allow(const SessionState& state, std::string_view resource, std::string_view action) {
  if (state.snapshot.permissions_loaded) {
    return std::any_of(state.permissions.begin(), state.permissions.end(), [&](const api::UserPermissionItem& p) {
      return p.granted && p.resource == resource && p.action == action;
    });
  }
  return std::find(kDefaultPairs.begin(), kDefaultPairs.end(), std::pair{resource, action}) != kDefaultPairs.end();
}

bool session_can(const SessionState& state, std::string_view key) {
  const CapabilityMeta* meta = find_capability(key);
  // An unknown key is refused before the grants are looked at, even if they list it.
  if (meta == nullptr) return false;
  if (state.authz) {
    const auto& caps = state.authz->capabilities;
    return std::find(caps.begin(), caps.end(), key) != caps.end();
  }
  if (!meta->resource.empty()) return grants_allow(state, meta->resource, meta->action);
  if (!state.snapshot.permissions_loaded) return false;
  const auto role = parse_role(state.snapshot.role);
  // The mask has one bit per role: a role of value 2 tests 1 << 2 = 4. A role that does not parse
  // is refused.
  return role && (meta->default_roles & (1u << *role)) != 0;
}

std::string_view session_pos_role(const SessionState& state) {
  if (state.authz || state.snapshot.permissions_loaded) {
    if (session_can(state, "payments.take") || session_can(state, "till.open")) return "teller";
    // Holding none of these rights also ends here, as waiter; kitchen needs the display right
    // without orders or tickets.
    if (!session_can(state, "kitchen.display.read")) return "waiter";
    if (session_can(state, "orders.create") || session_can(state, "tickets.open")) return "waiter";
    return "kitchen";
  }
  if (state.snapshot.role == "waiter") return "waiter";
  if (state.snapshot.role == "kitchen") return "kitchen";
  return "teller";
}

}  // namespace velto::session
