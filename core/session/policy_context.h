// PolicyContext: one person's grants in the form the decisions read: the held capabilities and
// those a manager may be asked for as bit sets, and the limits by capability number. Built once
// when the grants change (the session slot keeps one beside the grants), never per decision.
#pragma once

#include <cstdint>
#include <map>

#include "api/models/authz_snapshot.h"
#include "api/models/staff.h"

namespace velto::session {

struct PolicyContext {
  api::CapabilitySet caps;
  api::CapabilitySet ask_manager;
  std::map<std::uint16_t, api::Limits> limits;
  std::uint8_t kinds = 0;  // carried
  bool owner = false;      // carried

  bool operator==(const PolicyContext&) const = default;
};

}  // namespace velto::session
