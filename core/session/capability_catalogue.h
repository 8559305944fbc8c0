// The capability catalogue: the 199 guarded acts of the system by number and dotted key, with
// what the decisions need of each: the permission resource and action that stand for it in the
// older permission lists, whether a manager's approval may stand in for it (approvable), and the
// roles that hold it by default (bit 0 "org_admin", 1 "branch_manager", 2 "teller", 3 "waiter",
// 4 "kitchen"). Group, limit kinds, pos, org_wide, tier, risk and the narrow roles are carried
// with the table as the service's shared catalogue has them; the terminal consults none of them.
//
// The rows are sorted by number: a look-up by number is a binary search, by key a binary search
// of a key index made when compiled. Read-only and shared by all threads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/authz_snapshot.h"

namespace velto::session {

enum class LimitKind : std::uint8_t { amount, percent, value, age, own };

struct CapabilityMeta {
  std::string_view key;
  std::uint16_t number = 0;
  std::string_view group;
  std::string_view resource;  // empty: none
  std::string_view action;    // empty exactly when resource is
  bool approvable = false;
  bool pos = false;
  bool org_wide = false;
  std::uint8_t tier = 0;
  std::uint8_t risk = 0;
  std::uint8_t default_roles = 0;  // bit per role, as parse_role numbers them
  std::uint8_t narrow_roles = 0;
  std::array<LimitKind, 2> limit_kinds{};
  std::uint8_t limit_kind_count = 0;
};

// Every row, in ascending order of number.
std::span<const CapabilityMeta> capability_rows();

// The number of the row whose key is exactly `key`, or 0.
std::uint16_t parse_capability(std::string_view key);
// `number` when a row has it, else 0.
std::uint16_t known_capability(std::uint16_t number);
// The row of a number that has one (from parse_capability or known_capability); null otherwise.
const CapabilityMeta* capability_meta(std::uint16_t number);
// The key of a number that has a row; empty otherwise.
std::string_view cap_key(std::uint16_t number);
// The row of `key` (exact, case-sensitive), or null when the catalogue does not list it.
const CapabilityMeta* find_capability(std::string_view key);
// The keys of the set's numbers that have rows, in row order.
std::vector<std::string> caps_to_keys(const api::CapabilitySet& set);

// The bit of a role word: "org_admin" 0, "branch_manager" 1, "teller" 2, "waiter" 3,
// "kitchen" 4; none for any other text ("super_admin", "Teller").
std::optional<std::uint8_t> parse_role(std::string_view word);

}  // namespace velto::session
