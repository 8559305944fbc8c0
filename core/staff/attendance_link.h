// The link to the attendance module: the organisation's module switch, the branch's people and
// the till's PIN punch.
//
// | operation            | request                                   | keeps                         |
// |----------------------|-------------------------------------------|-------------------------------|
// | refresh_org_modules  | GET /orgs/{org}/modules (send_json)       | kv "till_wenra.org_modules"   |
// | branch_people        | GET /staff/branches/{branch}/people       | kv "till_wenra.branch_people" |
// | till_punch           | POST /staff/attendance/till-punch, once   | nothing                       |
//
// Ids go into paths as one encoded segment. The module list keeps the string elements of the
// answer's "modules"; any failure leaves the list kept before. The people body is kept as it came
// once it reads as a list of people: an answer that does not read fails (internal "decode: ...")
// and leaves the kept list alone; offline and transient failures answer from the kept list.
//
// The punch names no person: the module finds them from the branch and the PIN (trimmed; never
// logged, never in an error). It goes out once, without a token refresh, with the device
// credential as "X-Velto-Device-Token" when one is held; its answer's clock is noted. Refusals
// become validation errors (no field) with the till's words: any 401 is "That PIN isn't right.",
// TILL_ONLY and NO_TILL_SESSION their texts, the thirteen punch codes the refusal text with
// times in the branch zone; anything else comes back unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/record.h"

namespace velto::net {
class NetState;
}  // namespace velto::net
namespace velto::store {
class Store;
}  // namespace velto::store
namespace velto::session {
class SessionSlot;
}  // namespace velto::session

namespace velto::staff {

inline constexpr std::string_view kOrgModulesKey = "till_wenra.org_modules";
inline constexpr std::string_view kBranchPeopleKey = "till_wenra.branch_people";

struct BranchPersonView {
  std::string employee_id;
  std::string name;

  static constexpr std::string_view json_name = "BranchPersonView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = BranchPersonView;
    return std::make_tuple(VELTO_FIELD(employee_id).alias("user_id"), VELTO_FIELD(name));
  }
  bool operator==(const BranchPersonView&) const = default;
};

struct TillPunchView {
  std::string name;     // as the module names the person; empty when it did not
  std::string punched;  // "in" or "out" as the module says; "in" when it did not
  std::string message;  // the sentence the till shows

  bool operator==(const TillPunchView&) const = default;
};

// Never fails; a failure keeps the list stored before.
void refresh_org_modules(net::NetState& net, store::Store& store, std::string_view org_id);
bool has_cached_org_modules(store::Store& store);
// The kept list names "wenra" exactly.
bool till_wenra_on(store::Store& store);

// A JSON array of people (objects, or [id, name] pairs); the JSON reader's error otherwise.
json::JsonResult<std::vector<BranchPersonView>> parse_branch_people(std::string_view text);
Result<std::vector<BranchPersonView>> branch_people(net::NetState& net, store::Store& store,
                                                    const session::SessionSlot& session);

Result<TillPunchView> till_punch(net::NetState& net, store::Store& store, const session::SessionSlot& session,
                                 std::string_view language, std::string_view pin);

}  // namespace velto::staff
