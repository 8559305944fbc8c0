// What an online sign-in (and the connectivity refresh) fetches for the session beside the login.
//
// fetch_authz_grants: GET /authz/me[?branch_id=] as the session's grants: capabilities and
//   ask_manager as they came, limits by key (a number given for each bound that has one, own only
//   when true), owner. None on any failure: the caller keeps the grants it has.
// fetch_branch_profile: GET /branches/{branch}; branch_tz = timezone as received; branch_code when
//   code is a non-empty text; org_receipt_footer: missing leaves it, null deletes it, a text is
//   trimmed (empty deletes it); org_logo_url: a non-empty text is written and its bytes fetched
//   into blob "org_logo_png" (kept when the fetch fails or is empty). The logo is fetched with
//   net::get_bytes, which never sends the bearer token: logo URLs name other hosts (a CDN), and
//   the staff token must not leave the service. Nothing is reported.
// fetch_me: GET /auth/me; the reply when it is a 2xx JSON body that reads as the profile answer
//   (user, tax_policy, require_table_for_orders?), else none.
// refresh_token_and_permissions: the one quiet try to lift the drain's pause. Nothing while not
//   paused or without a token; with a staff credential the token is renewed (POST
//   /auth/staff/refresh) and adopted by the session, else a readable GET /auth/permissions shows the
//   token still holds; either success clears the pause, any failure leaves everything as it was.
//   A renewal answering after a sign-out, a sign-in or a hand-over is dropped, and the pause (now
//   the next session's) is left alone.
// fetch_permission_entries: GET /auth/permissions as the session's permission entries, in the
//   reply's order; none on any failure. The sign-in and the reload below share it.
// reload_missing_permissions: for a signed-in session holding a bearer token whose permissions are
//   not loaded: its permission entries (a failure ends the reload), then its grants for its branch
//   (fetch_authz_grants). They land only in the session the reload began with (the same user and
//   token, permissions still not loaded), read and changed under the session's lock: the entries
//   replace its permissions, grants when fetched replace its grants (else the old ones stay), and
//   the permissions count as loaded; then, with no lock held, "session:blob" is written (a failed
//   write is ignored). A sign-out, another sign-in or an earlier reload meanwhile: nothing changes
//   and nothing is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/staff.h"
#include "base/json/json.h"
#include "core/session/session.h"

namespace velto::net {
class NetState;
}  // namespace velto::net
namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::auth {

std::optional<session::AuthzGrants> fetch_authz_grants(net::NetState& net, const std::optional<std::string>& branch_id);

void fetch_branch_profile(net::NetState& net, store::Store& store, std::string_view branch_id);

struct MeReply {
  api::UserPublic user;
  api::TaxPolicyPublic tax_policy;
  std::optional<bool> require_table_for_orders;

  static constexpr std::string_view json_name = "MeResponse";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = MeReply;
    return std::make_tuple(VELTO_FIELD(user), VELTO_FIELD(tax_policy), VELTO_FIELD(require_table_for_orders));
  }
};

std::optional<MeReply> fetch_me(net::NetState& net);

void refresh_token_and_permissions(net::NetState& net, session::SessionSlot& session, store::Store& store);

std::optional<std::vector<api::UserPermissionItem>> fetch_permission_entries(net::NetState& net);

void reload_missing_permissions(net::NetState& net, session::SessionSlot& session, store::Store& store);

}  // namespace velto::auth
