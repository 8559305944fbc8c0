// Enrolling this terminal with a branch by its activation code, and the branch list a signed-in
// manager binds it from.
//
// activate_device, in order:
//   1. the code's ASCII digits '0'-'9' kept in order (spaces, dashes, letters and digits of other
//      scripts dropped); not exactly 8: session::invalid_activation_code_error(), nothing sent;
//   2. POST "/auth/activate-device" (net::post_json_with_seq) with api::ActivateDeviceRequest:
//      the digits, the LAN device id, the device code, platform "windows", app_version null;
//   3. status 404: the same validation error; any other failure as the network client mapped it;
//   4. the answer: not JSON is internal "decode: " + the parser's message; "branch_id" missing,
//      not a text or empty is internal "decode: activation answer has no branch";
//   5. "device_token" (when a text) into kv "device:credential" and the branch id and optional
//      "branch_name" into the device settings, in one store transaction
//      (session::device_config_bind_enrolment): a failed write stores neither;
//   6. the permission snapshot fetched (refresh_authz_snapshot) for at most 5 s on `sleeper`; its
//      outcome, a failure or the limit, is ignored;
//   7. the answer: BranchView{branch id, branch name or "", active, no detail}.
// Nothing before step 5 stores anything. The device token and the answer's text reach no log and
// no error text: a decode failure names the parser's position, never the bytes it read.
//
// list_active_branches: GET "/branches?org_id=<org>" (api::ListBranches) bounded by `limit` on
// `sleeper` (offline "the server did not answer in time" once it passes); other failures become
// the core error (net::api_error_to_core). The active branches only, in the service's order, each
// as branch_view_of gives it. Nothing is stored. The caller checks the session first.
//
// Both block the calling thread; they take no lock of their own but the store's.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "api/configuration.h"
#include "api/models/branches.h"
#include "base/error.h"
#include "base/time/clock.h"
#include "core/net/bounded_call.h"
#include "core/net/net_state.h"
#include "core/session/branch_view.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::auth {

inline constexpr std::string_view kActivationPath = "/auth/activate-device";
inline constexpr std::string_view kActivationPlatform = "windows";

struct ActivationContext {
  net::NetState& net;
  store::Store& store;
  Sleeper& sleeper;
  std::string lan_device_id;
  std::string device_code;
};

// The ASCII digits of `code`, in order.
std::string activation_digits(std::string_view code);

// The request body of step 2, byte for byte.
std::string activation_request_body(std::string_view digits, std::string_view lan_device_id,
                                    std::string_view device_code);

Result<session::BranchView> activate_device(const ActivationContext& cx, std::string_view code);

// id in lower-case hyphenated form, name, is_active, org_logo_url when a non-empty text.
session::BranchView branch_view_of(const api::Branch& branch);

Result<std::vector<session::BranchView>> list_active_branches(const api::ApiConfiguration& config,
                                                              std::string_view org_id, Sleeper& sleeper,
                                                              std::chrono::nanoseconds limit = net::kServerCallLimit);

}  // namespace velto::auth
