// One branch this terminal can be bound to: the answer of an activation by code and an entry of
// the branch list a manager picks from. The binding passes `id` and `name` back through
// set_device_branch.
#pragma once

#include <optional>
#include <string>

namespace velto::session {

struct BranchView {
  std::string id;
  std::string name;
  bool active = false;                // the list holds only active branches
  std::optional<std::string> detail;  // a further text of the branch, present only when not empty

  bool operator==(const BranchView&) const = default;
};

}  // namespace velto::session
