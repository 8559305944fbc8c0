// The capability catalogue: the guarded acts of the terminal by key, with what the decisions need
// of each: the permission resource and action that stand for it in the older permission lists,
// whether a manager's approval may stand in for it (approvable), and the roles that hold it by
// default (bit 0 "org_admin", 1 "branch_manager", 2 "teller", 3 "waiter", 4 "kitchen").
//
// Small version: only the rows the checks of the terminal name today: the acts that take a
// manager's approval (orders.void, refunds.create, the three discount kinds, the staff drink,
// waste, the cash spot check, tickets.void, the service charge waiver, orders.deals.apply) and
// the capabilities that route a session or guard a screen (payments.take, till.open,
// kitchen.display.read, orders.create, tickets.open, pos.sign_in, till.force_close,
// reports.pos_metrics, customers.attach/create/edit). Every other key is unknown here, so every
// check refuses it; the full table of 199 rows, its numbers and bit sets arrive with the session
// and permission subsystem.
//
// Read-only and shared by all threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velto::session {

struct CapabilityMeta {
  std::string_view key;
  std::uint16_t number = 0;
  std::string_view resource;  // empty: none
  std::string_view action;    // empty exactly when resource is
  bool approvable = false;
  std::uint8_t default_roles = 0;  // bit per role, as parse_role numbers them
};

// The row of `key` (exact, case-sensitive), or null when the catalogue does not list it.
const CapabilityMeta* find_capability(std::string_view key);

// The bit of a role word: "org_admin" 0, "branch_manager" 1, "teller" 2, "waiter" 3,
// "kitchen" 4; none for any other text ("super_admin", "Teller").
std::optional<std::uint8_t> parse_role(std::string_view word);

}  // namespace velto::session
