// Staff sign-in and sign-out on this terminal, bound to the core: the session's install and its
// generations live here, over the core's session, network state and store; the sign-out's cart
// steps are the areas' (tables/sign_out_park.h, cart/sign_out_carts.h).
//
// install_session: the legacy current-shift entry converted, then in one store transaction
//   "session:blob" written, "till:active_user" set (left alone when the conversion failed) and the
//   state put in force.
//
// Session generations: every change of the session in force (a completed sign-in, an offline
// sign-in, a sign-out, a restore) begins a new session generation in the network state
// (net::NetState::begin_session_token). An online sign-in remembers the generation it began
// from; once another change began before its completion installs (the teller signed out, or
// somebody else signed in online or offline meanwhile), it fails as superseded (validation
// "session") and leaves the session, the token, the flags and the stored session as that change
// left them. The check and the install are one store transaction.
//
// restore_session: the bytes read first, and only bytes that read are stored (a bad text never
//   replaces a good stored session); the session resumes offline, the HTTP layer gets its token,
//   the staff device credential (blob "staff:device", valid UTF-8 only) and, with a credential,
//   the expiry of kv "staff:token_expires_at". None when nothing was restored.
// restore_session_cached: restore_session of the stored "session:blob".
//
// sign_in (the teller's PIN sign-in): the configured branch in place of the request's, then login
//   with the login exchange bounded by `limit` (7 s in the product; past it: offline "sign-in timed
//   out — check your connection"); a PIN request with a branch whose failure is offline in kind
//   (net::net_error_is_offline, the time-out included) falls back to offline_sign_in.
//   Once the service accepted the sign-in, its completion runs to the end whatever it takes: a
//   slow completion still returns the online session, never an offline one over it.
// login: the exchange without a bound, then its completion:
//   reply read (internal "decode: ..." changes nothing), superseded when the session generation
//   is no longer the one the sign-in began from, else the new token set (beginning a generation)
//   and the pause and hand-over flags cleared, "till:login_open:<user>" written, then GET
//   /auth/permissions, the offline bundle and the organisation's modules (with an organisation),
//   GET /authz/me, the signed permission snapshot, each best effort; the session installed unless
//   superseded meanwhile (then nothing more is done); then the outbox pushed (the items a refused
//   token deferred made ready first, store::outbox_release_untried), the till reconciled
//   and the branch profile fetched (fetch_branch_profile), each best effort.
// offline_sign_in / unlock_offline: the bundle's person (session::match_offline_person), the
//   offline session, the previous session's token handed over by its claims (below), the session
//   installed (superseded when a sign-in completed in between), then its permissions from the
//   synced teller row.
//
// | previous session's token                       | token cell         | previous teller | paused |
// |------------------------------------------------|--------------------|-----------------|--------|
// | none, or nobody signed in                      | none               | no              | no     |
// | no claims, or "exp" missing or not after now   | none               | no              | yes    |
// | unexpired, "sub" the new person                | the same token     | no              | no     |
// | unexpired, somebody else's                     | the same token     | yes, up to the  | no     |
// |                                                |                    | outbox's last   |        |
// |                                                |                    | sequence now    |        |
//
// logout, in this order, each step's failure ignored but the last's:
//   1. every cart holding lines parked as a held order while the session still names its maker
//      (walk-in first: named by its header, else its table label, else "Walk-in" or the table id;
//      a table's on its table, written back into the held order this terminal resumed); a cart
//      that cannot be parked keeps its lines, the person signing out recorded as its owner when
//      it has none. One transaction: a process killed inside it leaves every cart as it was;
//   2. the token and the hand-over cleared (a new session generation: a renewal or a sign-in
//      still under way for the session that ends is dropped), the session dropped with
//      "session:blob" in one transaction, "staff:device" deleted, "staff:token_expires_at"
//      emptied, the staff credential and expiry cleared, the realtime stream stopped;
//   3. the held orders of empty carts given back, then the empty carts reset (walk-in, then the
//      listed tables; the first cart that cannot be read or reset ends this step there, and only a
//      step that went through every cart deletes "cart:context"), in one transaction;
//   4. "till:active_user" deleted. The offline bundle and "org_config" stay. With
//      `discard_outbox` only the acknowledged items go (store::outbox_clear): what was not yet
//      sent is never lost. Only that step's failure is returned.
// fetch_branch_profile: with a signed-in session that has an organisation and a branch,
//   auth::fetch_branch_profile, then (whatever it did) the till step: when this terminal's current
//   till is open, its ledger ensured (ensure_till_ledger) and kv "order_base:" + its id raised to
//   the highest order number among its ledger orders (sync::raise_order_number_base: never
//   lowered). Every failure is dropped. Runs after each completed online sign-in.
// sync_session_and_outbox (the first phase of sync_now and sync_full): the quiet token refresh
//   (auth::refresh_token_and_permissions); then, unless the branch's synced settings row has a
//   "tax_policy" field, with a signed-in session that holds a token: GET /auth/me, and on a
//   readable reply the organisation's modules fetched when none are cached and the five sales
//   settings put in the session (session::set_session_org_settings, written only when one
//   differs); the deferred but never tried items made due; the outbox flushed; the floor read
//   when the branch (empty when signed out) never had a full pull. Answers the flush's outcome;
//   every other failure is dropped at its step.
// pin_wait_seconds: the longer of the service's and the terminal's own PIN waits.
// can_ask_manager: signed in, not allowed the capability already, and the key among the grants'
//   ask_manager.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "core/net/login_body.h"
#include "core/session/session.h"

namespace velto {

class Core;

inline constexpr std::chrono::milliseconds kSignInLimit{7000};

void install_session(Core& core, session::SessionState state);
std::optional<session::SessionSnapshot> restore_session(Core& core, std::string_view bytes);
std::optional<session::SessionSnapshot> restore_session_cached(Core& core);

Result<session::SessionSnapshot> sign_in(Core& core, const net::LoginRequest& request,
                                         std::chrono::nanoseconds limit = kSignInLimit);
Result<session::SessionSnapshot> login(Core& core, const net::LoginRequest& request);

Result<session::SessionSnapshot> offline_sign_in(Core& core, std::string_view name, std::string_view pin,
                                                 std::string_view branch_id);
Result<session::SessionSnapshot> unlock_offline(Core& core, std::string_view name, std::string_view pin,
                                                std::string_view branch_id);

Result<void> logout(Core& core, bool discard_outbox);

void fetch_branch_profile(Core& core);
Result<void> sync_session_and_outbox(Core& core);

std::uint32_t pin_wait_seconds(Core& core);
bool can_ask_manager(Core& core, std::string_view capability);

}  // namespace velto
