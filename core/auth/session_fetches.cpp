/*
 * Fetches the rest of an online session after the login: grants, permissions, the branch's profile
 * and logo, the user's own profile and a renewed token. Replies are read whole before anything is
 * kept, so a failed request or an unreadable body ends that step with the old values in place. No
 * error reaches the caller, which sees none or no change. The two functions that change the
 * session note it before they ask and check it again before they write, because a sign-out or
 * another sign-in can happen while a request is under way.
 */
#include "core/auth/session_fetches.h"

#include "api/auth_api.h"
#include "api/authz_api.h"
#include "api/models/branches.h"
#include "api/rest_call.h"
#include "base/json/json.h"
#include "core/net/json_calls.h"
#include "core/net/net_state.h"
#include "core/net/session_token.h"
#include "core/session/session_blob.h"
#include "core/store/store.h"
#include "rules/text.h"

namespace velto::auth {
namespace {

// A bound without a number stays none instead of becoming 0, which would read as a limit of zero.
std::optional<std::int64_t> bound(const json::Maybe<std::int64_t>& v) {
  return v.has_value() ? std::optional<std::int64_t>(v.value()) : std::nullopt;
}

}  // namespace

std::optional<session::AuthzGrants> fetch_authz_grants(net::NetState& net, const std::optional<std::string>& branch_id) {
  auto reply = api::GetMyAuthz(net.api_configuration(), branch_id);
  if (!reply) return std::nullopt;
  session::AuthzGrants grants;
  grants.capabilities = std::move(reply->capabilities);
  grants.ask_manager = std::move(reply->ask_manager);
  grants.owner = reply->owner;
  for (const auto& [key, l] : reply->limits) {
    grants.limits[key] = api::Limits{bound(l.max_amount), bound(l.max_percent), bound(l.max_value),
                                     bound(l.max_age_minutes), l.own.has_value() && l.own.value()};
  }
  return grants;
}

void fetch_branch_profile(net::NetState& net, store::Store& store, std::string_view branch_id) {
  auto text = net::get_json_authed(net, "/branches/" + api::urlencode(branch_id), {});
  if (!text) return;
  auto branch = json::from_json<api::Branch>(*text);
  if (!branch) return;
  (void)store.kv_set("branch_tz", branch->timezone);
  // An empty code is passed over, so the stored one stays.
  if (branch->code.has_value() && !branch->code.value().empty()) (void)store.kv_set("branch_code", branch->code.value());
  // Null is tested before has_value because the two mean different things here: null deletes the
  // footer, while a key left out matches neither branch and leaves it.
  if (branch->org_receipt_footer.is_null()) {
    (void)store.kv_delete("org_receipt_footer");
  } else if (branch->org_receipt_footer.has_value()) {
    const std::string_view footer = rules::trim_white_space(branch->org_receipt_footer.value());
    if (footer.empty()) {
      (void)store.kv_delete("org_receipt_footer");
    } else {
      (void)store.kv_set("org_receipt_footer", footer);
    }
  }
  if (!branch->org_logo_url.has_value() || branch->org_logo_url.value().empty()) return;
  const std::string& url = branch->org_logo_url.value();
  (void)store.kv_set("org_logo_url", url);
  auto bytes = net::get_bytes(net, url);
  if (!bytes || bytes->empty()) return;
  (void)store.blob_set("org_logo_png", {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
}

std::optional<MeReply> fetch_me(net::NetState& net) {
  auto reply = api::rest_call<MeReply>(net.api_configuration(), api::RestRequest{.path = "/auth/me"});
  if (!reply) return std::nullopt;
  return std::move(*reply);
}

void refresh_token_and_permissions(net::NetState& net, session::SessionSlot& session, store::Store& store) {
  // Token and generation are taken together before the request; the generation is what later tells
  // whether the renewed token still belongs to the session in force.
  const net::HeldToken held = net.held_token();
  if (!session.auth_paused() || !held.token) return;
  if (net.has_staff_device()) {
    if (!net::refresh_staff_token(net, held.token)) return;
    // A renewal that answers once another session is in force is not that session's to adopt.
    if (!net::session_adopt_token(net, session, store, held.generation)) return;
  } else if (!api::GetMyPermissions(net.api_configuration())) {
    return;
  }
  // Reached only after an adopted renewal or a readable permissions reply, since each failure
  // above has returned.
  session.set_auth_paused(false);
}

std::optional<std::vector<api::UserPermissionItem>> fetch_permission_entries(net::NetState& net) {
  auto reply = api::GetMyPermissions(net.api_configuration());
  if (!reply) return std::nullopt;
  return std::move(reply->permissions);
}

void reload_missing_permissions(net::NetState& net, session::SessionSlot& session, store::Store& store) {
  // The state as it was before the two requests; the update below compares user and token against
  // it.
  const auto began = session.state();
  if (!began || !began->token || began->snapshot.permissions_loaded) return;
  auto permissions = fetch_permission_entries(net);
  if (!permissions) return;
  auto grants = fetch_authz_grants(net, began->snapshot.branch_id);

  // Filled only when the change lands, so an empty blob after the update means there is nothing to
  // write.
  std::optional<std::string> blob;
  (void)session.update([&](session::SessionState& state) {
    // Another session, or one whose permissions came meanwhile, keeps what it has.
    if (state.snapshot.user_id != began->snapshot.user_id || state.token != began->token ||
        state.snapshot.permissions_loaded) {
      return;
    }
    state.permissions = std::move(*permissions);
    if (grants) state.authz = std::move(*grants);
    state.snapshot.permissions_loaded = true;
    // Encoded last and inside the update, so the stored blob holds the new permissions, the grants
    // and the loaded mark together.
    blob = session::encode_session_blob(state);
  });
  if (!blob) return;
  (void)store.blob_set(session::kSessionBlobKey,
                       {reinterpret_cast<const std::uint8_t*>(blob->data()), blob->size()});
}

}  // namespace velto::auth
