// A staff member's grants and limits as a synced staff row (type "teller") carries them.
//
// read_authz_limits:
//   "capabilities": an array whose string elements, in order, are the capability list (other
//     elements skipped); a row without it, or with a non-array, gives no grants at all;
//   "ask_manager": the same, missing or not an array giving an empty list;
//   "limits": an object, each member a key and its limits (read_cap_limits); missing or not an
//     object gives an empty map;
//   "is_owner": a JSON boolean, anything else no.
// read_cap_limits: "max_amount", "max_percent", "max_value", "max_age_minutes" when they are
// integers within signed 64 bits (a fraction, text or larger number is none); "own" when it is a
// boolean, else no. A value that is not an object gives no limits and own no.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "api/models/staff.h"
#include "base/json/json.h"
#include "core/session/session.h"

namespace velto::session {

std::optional<AuthzGrants> read_authz_limits(const json::Value& row);
api::Limits read_cap_limits(const json::Value& limits);

}  // namespace velto::session
