/*
 * Sends a sign-in to the service, turns its refusals into messages in the terminal's language, and
 * reads the reply into the session's values. login_exchange returns the raw reply text, which
 * read_login_reply decodes and session_snapshot_from_login maps. A refusal over the branch costs
 * one more request, to tell a moved terminal from a PIN of another branch. The offline bundle is
 * fetched separately, and any failure there simply gives nothing.
 */
#include "core/auth/login_exchange.h"

#include <chrono>
#include <string>

#include "api/models/authz_snapshot.h"
#include "api/rest_call.h"
#include "base/json/json.h"
#include "core/auth/authz_fetch.h"
#include "core/net/bounded_call.h"
#include "core/net/json_calls.h"
#include "core/net/net_state.h"
#include "core/net/server_error.h"
#include "core/session/device_config.h"
#include "core/session/pin_throttle.h"
#include "core/store/store.h"
#include "core/text/catalog.h"
#include "rules/text.h"

namespace velto::auth {
namespace {

// Only 'A' to 'Z' change; every other byte, those of multi-byte characters included, stays as it
// is.
char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The terminal was moved to another branch in the dashboard: its signed snapshot names a branch
// other than the configured one. Anything that fails says no.
bool device_moved(net::NetState& net, store::Store& store, std::string_view lan_device_id) {
  const auto credential = device_credential_load(store);
  if (!credential) return false;
  const session::DeviceConfig config = session::device_config_load(store);
  net::CallWatch watch(net::kServerCallLimit);
  auto reply = net::request_with_headers(net, "/devices/me/authz-snapshot",
                                         {{"X-Velto-Device", std::string(lan_device_id)}, {"X-Velto-Device-Token", *credential}},
                                         watch.token());
  // A reply that comes after the limit is not used, even if it is complete.
  if (watch.finish() || !reply) return false;
  auto envelope = api::read_signed_snapshot(*reply);
  if (!envelope) return false;
  // Nothing from this snapshot is stored; it only decides which of two refusals is shown. With no
  // branch configured, any branch named in the snapshot counts as a move.
  return branch_ids_differ(envelope->body.branch_id, config.branch_id.value_or(""));
}

VeltoError refusal(std::string code, std::string_view language, std::string_view key) {
  return VeltoError::forbidden(std::move(code), text::catalog_lookup(language, key));
}

}  // namespace

// Compares without regard to outer white space and ASCII case: " BR-1 " and "br-1" are the same,
// "br-1" and "" differ. An empty snapshot branch says nothing about a move and gives false, so the
// arguments cannot be swapped.
bool branch_ids_differ(std::string_view snapshot_branch, std::string_view configured_branch) {
  const std::string_view a = rules::trim_white_space(snapshot_branch);
  const std::string_view b = rules::trim_white_space(configured_branch);
  if (a.empty()) return false;
  if (a.size() != b.size()) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (folded(a[i]) != folded(b[i])) return true;
  }
  return false;
}

Result<std::string> login_exchange(net::NetState& net, store::Store& store, const net::LoginRequest& request,
                                   std::string_view lan_device_id, std::string_view language, std::stop_token stop) {
  auto body = net::login_request_body(request);
  if (!body) return fail(body.error());
  const http::HeaderList headers{{"X-Velto-Closing-Shifts", net::closing_shift_ids(store)},
                                 {"X-Velto-Device-Id", std::string(lan_device_id)}};
  auto reply = net::post_json_with_headers(net, "/auth/login", json::to_json(*body), headers, std::move(stop));
  // A successful sign-in ends any PIN wait noted earlier, so the key is removed before the reply
  // is returned.
  if (reply) {
    (void)store.kv_delete(session::kPinBlockedUntilKey);
    return reply;
  }
  VeltoError error = std::move(reply.error());
  if (net::is_pin_throttled(error)) {
    // std::stoll needs a number at the start of `detail` and throws without one, so this relies on
    // is_pin_throttled having matched first.
    session::note_server_pin_wait(store, std::stoll(error.detail));
    return fail(std::move(error));
  }
  // Only refusals are reworded below; network failures and other errors go to the caller
  // unchanged.
  if (error.kind != ErrorKind::forbidden) return fail(std::move(error));
  // A view into error.action, so `error` must not be moved from while `message` is still in use.
  const std::string_view message = rules::trim_white_space(error.action);
  // The refusal is recognised by its own code, or by its exact message when the code is only the
  // general "api".
  const bool wrong_branch =
      error.resource() == "PIN_WRONG_BRANCH" || (error.resource() == "api" && message == kWrongBranchMessage);
  if (wrong_branch) {
    // The second request is made only here, so other refusals are not held up by it.
    if (device_moved(net, store, lan_device_id)) return fail(refusal("DEVICE_MOVED", language, "login.device_moved"));
    return fail(refusal("PIN_WRONG_BRANCH", language, "login.wrong_branch"));
  }
  if (error.resource() == "ORG_SUSPENDED") return fail(refusal("ORG_SUSPENDED", language, "login.org_suspended"));
  if (error.resource() == "OWNER_PIN_NEEDS_UPDATE") {
    return fail(refusal("OWNER_PIN_NEEDS_UPDATE", language, "login.owner_needs_update"));
  }
  // The service's own words are shown for a general refusal, untrimmed; the trimmed view only
  // tells whether there are any.
  if (error.resource() == "api" && !message.empty()) return fail(VeltoError::forbidden("LOGIN_REFUSED", error.action));
  return fail(std::move(error));
}

Result<LoginReply> read_login_reply(std::string_view text) {
  auto reply = json::from_json<LoginReply>(text);
  if (!reply) return fail(VeltoError::internal("decode: " + reply.error().display()));
  return std::move(*reply);
}

session::SessionSnapshot session_snapshot_from_login(const LoginReply& reply, const std::optional<std::string>& branch_id) {
  session::SessionSnapshot s;
  s.user_id = reply.user.id.to_string();
  s.display_name = reply.user.name;
  s.role = std::string(json::enum_word(reply.user.role));
  // A user without an organisation leaves org_id unset instead of empty.
  if (reply.user.org_id.has_value()) s.org_id = reply.user.org_id.value().to_string();
  // The branch comes from the caller, not from the reply.
  s.branch_id = branch_id;
  s.currency_code = reply.currency_code;
  s.tax_rate = reply.tax_policy.tax_rate;
  s.tax_inclusive = reply.tax_policy.tax_inclusive;
  s.service_charge_rate = reply.tax_policy.service_charge_rate;
  s.service_charge_taxable = reply.tax_policy.service_charge_taxable;
  // A reply that leaves this out counts as not requiring a table.
  s.require_table_for_orders = reply.require_table_for_orders.value_or(false);
  s.online = true;
  return s;
}

std::vector<api::UserPermissionItem> permission_entries_from_response(const api::AuthPermissionsResponse& response) {
  return response.permissions;
}

// A failed request and an unreadable reply both give nullopt, so the caller cannot tell them
// apart.
std::optional<api::OfflineAuthBundle> fetch_offline_bundle(net::NetState& net, std::string_view org_id) {
  // The id is encoded because it becomes one segment of the path; a '/' in it would otherwise
  // split it.
  auto text = net::get_json_authed(net, "/orgs/" + api::urlencode(org_id) + "/offline-auth-bundle", {});
  if (!text) return std::nullopt;
  auto bundle = json::from_json<api::OfflineAuthBundle>(*text);
  if (!bundle) return std::nullopt;
  return std::move(*bundle);
}

}  // namespace velto::auth
