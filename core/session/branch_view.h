// One branch this terminal can be bound to: the answer of an activation by code and an entry of
// the branch list a manager picks from. The binding passes `id` and `name` back through
// set_device_branch.
//
// On the bridge these are the members `id`, `name`, `is_active` and `org_logo_url` of the branch
// record: `active` is `is_active` and `detail` is `org_logo_url`.
#pragma once

#include <optional>
#include <string>

namespace velto::session {

struct BranchView {
  std::string id;                     // lower-case hyphenated
  std::string name;                   // empty when the activation answer named none
  bool active = false;                // is_active: the list holds only active branches
  std::optional<std::string> detail;  // org_logo_url: present only when a non-empty text

  bool operator==(const BranchView&) const = default;
};

}  // namespace velto::session
