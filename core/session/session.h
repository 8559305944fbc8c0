// The signed-in session as the core keeps it (behind the core's session lock).
//
// Minimal version: the records only. Sign-in, restore, the stored form in blob "session:blob"
// and the token handling arrive with the session subsystem.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velto {

struct SessionSnapshot {
  std::string user_id;
  std::string display_name;
  std::string role;
  std::optional<std::string> org_id;
  std::optional<std::string> branch_id;
  std::string currency_code;
  double tax_rate = 0;
  bool tax_inclusive = false;
  double service_charge_rate = 0;
  bool service_charge_taxable = false;
  bool require_table_for_orders = false;
  bool online = false;
  bool permissions_loaded = false;

  bool operator==(const SessionSnapshot&) const = default;
};

struct PermissionEntry {
  std::string resource;
  std::string action;
  bool granted = false;
};

struct Limits {
  std::optional<std::int64_t> max_amount;
  std::optional<std::int64_t> max_percent;
  std::optional<std::int64_t> max_value;
  std::optional<std::int64_t> max_age_minutes;
  bool own = false;
};

struct AuthzGrants {
  std::vector<std::string> capabilities;
  std::vector<std::string> ask_manager;
  std::map<std::string, Limits> limits;
  bool owner = false;
};

struct SessionState {
  SessionSnapshot snapshot;
  std::vector<PermissionEntry> permissions;
  std::optional<std::string> token;
  std::optional<AuthzGrants> authz;
};

}  // namespace velto
