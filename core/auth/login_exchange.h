// The sign-in's exchanges with the cloud service.
//
// login_exchange: POST "/auth/login" with the login body (net::login_request_body; a validation
// error returns before anything is sent), the headers X-Velto-Closing-Shifts (the queued till
// closes, sent also when empty) and X-Velto-Device-Id (the LAN device id), and the bearer token
// when one is held. Bounded by `watch` alone: the time bound covers this exchange and nothing
// after it, so a reply the service sent in time is never cut short by the work that follows. A
// success deletes kv "auth:pin_blocked_until"; a 429 PIN_THROTTLED stores now + its seconds
// there, at most 330 (session::note_server_pin_wait). Refusals are worded in `language`:
//
// | received                                             | returned                                 |
// |------------------------------------------------------|------------------------------------------|
// | forbidden "api", "You can't sign in at a till in this branch" | as PIN_WRONG_BRANCH (next rows)   |
// | forbidden PIN_WRONG_BRANCH, the probe finds the device moved  | forbidden DEVICE_MOVED, login.device_moved |
// | forbidden PIN_WRONG_BRANCH, otherwise                | forbidden PIN_WRONG_BRANCH, login.wrong_branch |
// | forbidden ORG_SUSPENDED / OWNER_PIN_NEEDS_UPDATE     | the same code, login.org_suspended / login.owner_needs_update |
// | forbidden "api" with another non-empty message       | forbidden LOGIN_REFUSED, the message     |
// | anything else                                        | unchanged                                |
//
// The device-moved probe (only for PIN_WRONG_BRANCH, within 5 s): GET /devices/me/authz-snapshot
// with X-Velto-Device and X-Velto-Device-Token and no bearer token; the terminal moved when the
// envelope's branch (trimmed, non-empty) differs from the configured branch with ASCII case
// folded. No credential, a failure or an unreadable reply: not moved.
//
// read_login_reply: the reply's record (token, user, currency_code, tax_rate, tax_policy,
// require_table_for_orders?, open_till?); internal "decode: ..." when it does not read.
// session_snapshot_from_login: the session's snapshot of a reply (online, permissions not loaded).
// permission_entries_from_response: the GET /auth/permissions entries in the reply's order.
// fetch_offline_bundle: GET /orgs/{org}/offline-auth-bundle; none on any failure.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/staff.h"
#include "api/models/tills.h"
#include "base/error.h"
#include "core/net/login_body.h"
#include "core/session/session.h"

namespace velto::net {
class NetState;
}  // namespace velto::net
namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::auth {

struct LoginReply {
  std::string token;
  api::UserPublic user;
  std::string currency_code;
  double tax_rate = 0;
  api::TaxPolicyPublic tax_policy;
  std::optional<bool> require_table_for_orders;
  std::optional<api::TillBrief> open_till;

  static constexpr std::string_view json_name = "LoginResponse";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = LoginReply;
    return std::make_tuple(VELTO_FIELD(token), VELTO_FIELD(user), VELTO_FIELD(currency_code), VELTO_FIELD(tax_rate),
                           VELTO_FIELD(tax_policy), VELTO_FIELD(require_table_for_orders), VELTO_FIELD(open_till));
  }
};

inline constexpr std::string_view kWrongBranchMessage = "You can't sign in at a till in this branch";

Result<std::string> login_exchange(net::NetState& net, store::Store& store, const net::LoginRequest& request,
                                   std::string_view lan_device_id, std::string_view language, std::stop_token stop);

Result<LoginReply> read_login_reply(std::string_view text);
session::SessionSnapshot session_snapshot_from_login(const LoginReply& reply, const std::optional<std::string>& branch_id);
std::vector<api::UserPermissionItem> permission_entries_from_response(const api::AuthPermissionsResponse& response);
std::optional<api::OfflineAuthBundle> fetch_offline_bundle(net::NetState& net, std::string_view org_id);

// Both trimmed; an empty snapshot branch never differs; else ASCII case folded.
bool branch_ids_differ(std::string_view snapshot_branch, std::string_view configured_branch);

}  // namespace velto::auth
