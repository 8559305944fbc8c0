/*
 * Signs a teller in online or from data held on the device, restores a saved session, and signs
 * out. An online sign-in runs the bounded exchange, fills a session state from the reply and
 * further fetches, and then installs it; sign_in turns to the offline path when the server cannot
 * be reached and a PIN and a branch are known. Both paths end in install_session. The network
 * token, the session slot and the stored session blob describe the same person, so code that
 * changes one has to consider the others.
 */
#include "core/sign_in.h"

#include <algorithm>
#include <string>

#include "api/auth_api.h"
#include "core/auth/authz_fetch.h"
#include "core/auth/login_exchange.h"
#include "core/auth/session_fetches.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/core.h"
#include "core/net/bounded_call.h"
#include "core/net/net_state.h"
#include "core/net/server_error.h"
#include "core/net/session_token.h"
#include "core/session/device_config.h"
#include "core/session/offline_pin.h"
#include "core/session/pin_throttle.h"
#include "core/session/session_blob.h"
#include "core/session/session_can.h"
#include "core/session/teller_row_refresh.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/till/current_till.h"
#include "core/till/till_commands.h"
#include "core/till_ops/till_lock.h"
#include "core/wiring/attendance_wiring.h"
#include "core/wiring/held_order_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/realtime_wiring.h"

namespace velto {
namespace {

// The span points into the given text without copying it, so the text must outlive the span's use.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The active user is written once the migration of the old shift record reports success; otherwise
// the stored value stays as it was. The logout deletes the key under the same condition.
void set_active_user(Core& core, std::string_view user_id) {
  if (till::migrate_legacy_current_shift(core.store())) session::store_active_user(core.store(), user_id);
}

// The outbox's last sequence now: what the previous teller's token may still send.
std::int64_t last_queued_seq(store::Store& store) {
  // Stays 0 when the outbox is empty or cannot be read. Pending entries 4, 9 and 7 give 9.
  std::int64_t last = 0;
  if (auto pending = store::outbox_list_pending(store)) {
    for (const store::OutboxEntry& e : *pending) last = std::max(last, e.seq);
  }
  return last;
}

// The bearer token after an offline sign-in of `user_id`, by the previous session's token.
void hand_over_token(Core& core, const std::optional<std::string>& previous, std::string_view user_id) {
  session::SessionSlot& slot = core.session();
  // Without a previous token there is nothing to hand over: the token is cleared and sending is
  // not marked as paused.
  if (!previous) {
    core.net().set_token(std::nullopt);
    slot.set_previous_teller_token(false);
    slot.set_auth_paused(false);
    return;
  }
  const auto claims = net::token_claims(*previous);
  const std::int64_t now = core.now_with_clock_skew().unix_seconds;
  // A token that cannot be read, carries no expiry or has reached it is dropped, and
  // authentication is marked paused. The second of expiry already counts as expired: with an
  // expiry of 1000, a skewed time of 999 keeps the token and 1000 drops it.
  if (!claims || !claims->exp || now >= *claims->exp) {
    core.net().set_token(std::nullopt);
    slot.set_previous_teller_token(false);
    slot.set_auth_paused(true);
    return;
  }
  core.net().set_token(previous);
  slot.set_auth_paused(false);
  if (claims->sub && *claims->sub == user_id) {
    slot.set_previous_teller_token(false);
  } else {
    // The token belongs to someone else or names nobody. It is kept for the work already queued,
    // up to the sequence read now; this must happen before the new teller queues anything, or
    // their entries would fall within that range.
    slot.set_previous_teller_token(true, last_queued_seq(core.store()));
  }
}

Result<session::SessionSnapshot> complete_sign_in(Core& core, const std::optional<std::string>& branch_id,
                                                  std::string_view reply_text) {
  // The reply is read before anything is changed, so an unreadable one leaves the current token
  // and session in place.
  auto reply = auth::read_login_reply(reply_text);
  if (!reply) return fail(reply.error());
  net::NetState& net = core.net();
  store::Store& store = core.store();
  // Set before the fetches below, which go through this network state and need the new person's
  // token.
  net.set_token(reply->token);
  core.session().set_auth_paused(false);
  core.session().set_previous_teller_token(false);

  session::SessionState state;
  state.snapshot = auth::session_snapshot_from_login(*reply, branch_id);
  state.token = reply->token;
  till::remember_login_open_till(store, state.snapshot.user_id, core.clock().now(), reply->open_till);

  // From here on a failed fetch does not fail the sign-in. Without the permissions answer,
  // permissions_loaded is simply not set.
  if (auto permissions = api::GetMyPermissions(net.api_configuration())) {
    state.permissions = auth::permission_entries_from_response(*permissions);
    state.snapshot.permissions_loaded = true;
  }
  if (state.snapshot.org_id) {
    if (auto bundle = auth::fetch_offline_bundle(net, *state.snapshot.org_id)) {
      session::store_offline_bundle(store, *bundle, state);
    }
    refresh_org_modules(core, *state.snapshot.org_id);
  }
  state.authz = auth::fetch_authz_grants(net, state.snapshot.branch_id);
  {
    // The snapshot alone has a bound of its own: a silent snapshot server holds the sign-in 5 s at most.
    net::CallWatch watch(core.sleeper(), net::kServerCallLimit);
    (void)auth::refresh_authz_snapshot(net, store, core.lan_device_id(), watch.token());
  }
  // Copied first because the install takes the state by move; the branch lookup and the return
  // value still need it.
  const session::SessionSnapshot snapshot = state.snapshot;
  install_session(core, std::move(state));

  // After the install: the new person is in force, so these never hold up or undo the sign-in.
  (void)flush_outbox(core);
  (void)till_ops::reconcile_current_till(store, core.session(), core.lan_device_id(), {});
  if (snapshot.branch_id) auth::fetch_branch_profile(net, store, *snapshot.branch_id);
  return snapshot;
}

// An empty limit runs the exchange with no watch. With a limit, the watch covers the exchange
// alone, not the fetches that complete_sign_in makes afterwards.
Result<session::SessionSnapshot> login_bounded(Core& core, const net::LoginRequest& request,
                                               std::optional<std::chrono::nanoseconds> limit) {
  const std::string device_id = core.lan_device_id();
  const std::string language = core.current_locale();
  Result<std::string> reply = [&]() -> Result<std::string> {
    if (!limit) return auth::login_exchange(core.net(), core.store(), request, device_id, language, {});
    net::CallWatch watch(core.sleeper(), *limit);
    auto r = auth::login_exchange(core.net(), core.store(), request, device_id, language, watch.token());
    // A reply that arrived is used even if the time has run out. A failure after the limit is
    // reported as offline, the class of error sign_in looks for before it falls back.
    if (watch.finish() && !r) return fail(VeltoError::offline("sign-in timed out \u2014 check your connection"));
    return r;
  }();
  if (!reply) return fail(reply.error());
  return complete_sign_in(core, request.branch_id, *reply);
}

}  // namespace

// The blob and the active user are written first, since the last step moves the state into the
// slot. Callers that need the snapshot afterwards must copy it beforehand.
void install_session(Core& core, session::SessionState state) {
  session::store_session_blob(core.store(), state);
  set_active_user(core, state.snapshot.user_id);
  core.session().set(std::move(state));
}

std::optional<session::SessionSnapshot> restore_session(Core& core, std::string_view bytes) {
  auto state = session::decode_session_blob(bytes);
  if (!state) return std::nullopt;  // bytes that do not read are not stored either
  store::Store& store = core.store();
  net::NetState& net = core.net();
  (void)store.blob_set(session::kSessionBlobKey, bytes_of(bytes));
  // A restored session starts as offline, whatever the saved bytes say, until an answered call
  // marks it online.
  state->snapshot.online = false;
  net.set_token(state->token);
  if (auto credential = session::blob_text(store, session::kStaffDeviceKey)) net.set_staff_device(std::move(credential));
  if (net.has_staff_device()) {
    auto expiry = store.kv_get(session::kTokenExpiresAtKey);
    // An empty text means no expiry, which is how logout clears the value.
    net.set_token_expiry(expiry && *expiry ? std::optional<std::string>(**expiry) : std::nullopt);
  }
  set_active_user(core, state->snapshot.user_id);
  const session::SessionSnapshot snapshot = state->snapshot;
  core.session().set(std::move(*state));
  return snapshot;
}

std::optional<session::SessionSnapshot> restore_session_cached(Core& core) {
  auto bytes = core.store().blob_get(session::kSessionBlobKey);
  // A failed read and a missing blob both mean there is no session to restore.
  if (!bytes || !*bytes) return std::nullopt;
  const std::string text((*bytes)->begin(), (*bytes)->end());
  return restore_session(core, text);
}

Result<session::SessionSnapshot> sign_in(Core& core, const net::LoginRequest& asked, std::chrono::nanoseconds limit) {
  net::LoginRequest request = asked;
  // The branch configured on the device replaces the one asked for, so the online attempt and the
  // offline fallback use the same branch.
  if (auto branch = session::device_config_load(core.store()).branch_id) request.branch_id = std::move(branch);
  auto online = login_bounded(core, request, limit);
  if (online) return online;
  // The fallback needs PIN mode, a PIN and a branch. A refusal by the server, such as for a wrong
  // PIN, is not an offline error and is returned as it stands.
  const bool may_fall_back = request.mode == net::LoginMode::pin && request.pin && request.branch_id;
  if (may_fall_back && net::net_error_is_offline(online.error())) {
    return offline_sign_in(core, request.name.value_or(""), *request.pin, *request.branch_id);
  }
  return online;
}

// Has neither the time limit, the device's branch nor the offline fallback of sign_in.
Result<session::SessionSnapshot> login(Core& core, const net::LoginRequest& request) {
  return login_bounded(core, request, std::nullopt);
}

Result<session::SessionSnapshot> offline_sign_in(Core& core, std::string_view name, std::string_view pin,
                                                 std::string_view branch_id) {
  store::Store& store = core.store();
  // Matching the person and building the session come first, so a failure in either leaves the
  // current token and session untouched.
  auto match = session::match_offline_person(store, name, pin, core.current_locale());
  if (!match) return fail(match.error());
  auto state = session::build_offline_session(store, *match, branch_id);
  if (!state) return fail(state.error());
  // Read before the install, which replaces the slot's state and with it the previous teller's
  // token.
  const auto previous = core.session().state();
  hand_over_token(core, previous ? previous->token : std::nullopt, state->snapshot.user_id);
  session::SessionSnapshot snapshot = state->snapshot;
  install_session(core, std::move(*state));
  session::session_refresh_from_teller_row(core.session(), store, branch_id);
  // The refresh may have changed the installed session, so the snapshot is read again; the earlier
  // copy serves if the slot is empty.
  if (auto now = core.session().snapshot()) snapshot = std::move(*now);
  return snapshot;
}

Result<session::SessionSnapshot> unlock_offline(Core& core, std::string_view name, std::string_view pin,
                                                std::string_view branch_id) {
  return offline_sign_in(core, name, pin, branch_id);
}

Result<void> logout(Core& core, bool discard_outbox) {
  store::Store& store = core.store();
  // An unfinished cart is put on hold while the session is still in place, under its own name or
  // "Walk-in" when it has none.
  if (auto lines = cart::load_cart_lines(store, ""); lines && !lines->empty()) {
    auto meta = cart::load_cart_meta(store, "");
    const std::string name = meta && !meta->name.empty() ? meta->name : "Walk-in";
    (void)hold_cart(core, "", name, std::nullopt, std::nullopt);
  }
  net::NetState& net = core.net();
  net.set_token(std::nullopt);
  core.session().set_previous_teller_token(false);
  core.session().set(std::nullopt);
  (void)store.blob_delete(session::kSessionBlobKey);
  (void)store.blob_delete(session::kStaffDeviceKey);
  (void)store.kv_set(session::kTokenExpiresAtKey, "");
  net.set_staff_device(std::nullopt);
  net.set_token_expiry(std::nullopt);
  realtime_unsubscribe(core);
  if (till::migrate_legacy_current_shift(store)) (void)store.kv_delete(session::kActiveUserKey);
  // The one step whose failure reaches the caller. Without the discard, queued entries stay in the
  // outbox after the sign-out.
  if (discard_outbox) return store::outbox_clear(store);
  return {};
}

std::uint32_t pin_wait_seconds(Core& core) { return session::pin_wait_seconds(core.store()); }

bool can_ask_manager(Core& core, std::string_view capability) {
  const auto state = core.session().state();
  // A person who already has the capability need not ask, and a session without grants has no list
  // to look in; both answer false.
  if (!state || session::session_can(*state, capability) || !state->authz) return false;
  const auto& keys = state->authz->ask_manager;
  return std::find(keys.begin(), keys.end(), capability) != keys.end();
}

}  // namespace velto
