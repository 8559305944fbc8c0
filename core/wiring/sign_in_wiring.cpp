#include "core/wiring/sign_in_wiring.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api/auth_api.h"
#include "base/sqlite/transaction.h"
#include "core/auth/authz_fetch.h"
#include "core/auth/login_exchange.h"
#include "core/auth/session_fetches.h"
#include "core/cart/sign_out_carts.h"
#include "core/core.h"
#include "core/ledger_ops/order_summaries.h"
#include "core/net/bounded_call.h"
#include "core/net/net_state.h"
#include "core/net/server_error.h"
#include "core/net/session_token.h"
#include "core/session/branch_settings.h"
#include "core/session/device_config.h"
#include "core/session/offline_pin.h"
#include "core/session/pin_throttle.h"
#include "core/session/session_blob.h"
#include "core/session/session_can.h"
#include "core/session/session_replace.h"
#include "core/session/teller_row_refresh.h"
#include "core/store/kv.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/store/store_tx.h"
#include "core/sync/outbox_drain.h"
#include "core/sync/stream_coverage.h"
#include "core/tables/sign_out_park.h"
#include "core/till/current_till.h"
#include "core/till/till_commands.h"
#include "core/till_ops/till_lock.h"
#include "core/wiring/attendance_wiring.h"
#include "core/wiring/floor_wiring.h"
#include "core/wiring/held_order_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/realtime_wiring.h"
#include "core/wiring/till_wiring.h"

namespace velto {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void set_active_user(Core& core, std::string_view user_id) {
  store::Store& store = core.store();
  if (!till::migrate_legacy_current_shift(store)) return;
  // Written only when it changes: a resumed session names the user stored already (see
  // put_session_in_force).
  const auto stored = store.kv_get(session::kActiveUserKey);
  if (!user_id.empty() && stored && *stored && **stored == user_id) return;
  session::store_active_user(store, user_id);
}

VeltoError superseded() { return VeltoError::validation("session", "another sign-in or sign-out came first"); }

// Puts `state` in force (session::replace_session), the legacy current-shift entry converted first
// for a session, and with `generation` only while that session generation is still in force.
bool replace_session(Core& core, std::optional<session::SessionState> state, std::optional<std::uint64_t> generation) {
  const bool migrated = state && till::migrate_legacy_current_shift(core.store()).has_value();
  std::function<bool()> still_current;
  if (generation) still_current = [&core, at = *generation] { return core.net().session_generation() == at; };
  return session::replace_session(core.store(), core.session(), std::move(state), migrated, still_current);
}

// The bearer token after an offline sign-in of `user_id`, by the previous session's token; the
// new session generation it begins.
std::uint64_t hand_over_token(Core& core, const std::optional<std::string>& previous, std::string_view user_id) {
  session::SessionSlot& slot = core.session();
  if (!previous) {
    const std::uint64_t generation = core.net().begin_session_token(std::nullopt);
    slot.set_previous_teller_token(false);
    slot.set_auth_paused(false);
    return generation;
  }
  const auto claims = net::token_claims(*previous);
  const std::int64_t now = core.now_with_clock_skew().unix_seconds;
  if (!claims || !claims->exp || now >= *claims->exp) {
    const std::uint64_t generation = core.net().begin_session_token(std::nullopt);
    slot.set_previous_teller_token(false);
    slot.set_auth_paused(true);
    return generation;
  }
  const std::uint64_t generation = core.net().begin_session_token(previous);
  slot.set_auth_paused(false);
  if (claims->sub && *claims->sub == user_id) {
    slot.set_previous_teller_token(false);
  } else {
    slot.set_previous_teller_token(true, store::outbox_last_pending_seq(core.store()));
  }
  return generation;
}

// `began`: the session generation in force when the sign-in began. A session change since (a
// sign-out, another sign-in, an offline one) supersedes this sign-in: it fails and changes nothing.
Result<session::SessionSnapshot> complete_sign_in(Core& core, const std::optional<std::string>& branch_id,
                                                  std::string_view reply_text, std::uint64_t began) {
  auto reply = auth::read_login_reply(reply_text);
  if (!reply) return fail(reply.error());
  net::NetState& net = core.net();
  store::Store& store = core.store();
  const std::optional<std::uint64_t> mine = net.begin_session_token_if(began, reply->token);
  if (!mine) return fail(superseded());
  core.session().set_auth_paused(false);
  core.session().set_previous_teller_token(false);

  session::SessionState state;
  state.snapshot = auth::session_snapshot_from_login(*reply, branch_id);
  state.token = reply->token;
  till::remember_login_open_till(store, state.snapshot.user_id, core.clock().now(), reply->open_till);

  if (auto permissions = auth::fetch_permission_entries(net)) {
    state.permissions = std::move(*permissions);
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
  const session::SessionSnapshot snapshot = state.snapshot;
  // A session change that began during the completion is in force: this sign-in leaves it alone.
  if (!replace_session(core, std::move(state), *mine)) return fail(superseded());

  // After the install: the new person is in force, so these never hold up or undo the sign-in.
  // What a refused token held back (a session the service ended) goes now, not at its retry.
  (void)store::outbox_release_untried(store);
  (void)flush_outbox(core);
  (void)till_ops::reconcile_current_till(store, core.session(), core.lan_device_id(), {});
  fetch_branch_profile(core);
  return snapshot;
}

Result<session::SessionSnapshot> login_bounded(Core& core, const net::LoginRequest& request,
                                               std::optional<std::chrono::nanoseconds> limit) {
  const std::uint64_t began = core.net().session_generation();
  const std::string device_id = core.lan_device_id();
  const std::string language = core.current_locale();
  Result<std::string> reply = [&]() -> Result<std::string> {
    if (!limit) return auth::login_exchange(core.net(), core.store(), request, device_id, language, {});
    net::CallWatch watch(core.sleeper(), *limit);
    auto r = auth::login_exchange(core.net(), core.store(), request, device_id, language, watch.token());
    if (watch.finish() && !r) return fail(VeltoError::offline("sign-in timed out \u2014 check your connection"));
    return r;
  }();
  if (!reply) return fail(reply.error());
  return complete_sign_in(core, request.branch_id, *reply, began);
}

// Every cart that holds lines parked as a held order, while the session is still installed.
void park_carts_on_sign_out(Core& core) {
  const auto who = core.session_snapshot();
  const auto branch = core.session_branch_id();
  const tables::FloorActor actor = floor_actor(core);
  tables::park_carts_on_sign_out(core.cart(), core.store(), who,
                                 branch ? std::optional<std::string>(*branch) : std::nullopt, actor,
                                 core.current_locale());
}

}  // namespace

void install_session(Core& core, session::SessionState state) { (void)replace_session(core, std::move(state), std::nullopt); }

namespace {

// Puts the session `bytes` hold in force. `stored`: the bytes are the store's own session blob (the
// session a start resumes), so neither they nor the signed-in mark already there are written again:
// the first write after the store is opened syncs its fresh write-ahead log to the disk, and this
// rewrite was a resumed start's first, on the thread that makes the first screen.
std::optional<session::SessionSnapshot> put_session_in_force(Core& core, std::string_view bytes, bool stored) {
  auto state = session::decode_session_blob(bytes);
  if (!state) return std::nullopt;  // bytes that do not read are not stored either
  store::Store& store = core.store();
  net::NetState& net = core.net();
  net.begin_session_token(state->token);
  if (!stored) (void)store.blob_set(session::kSessionBlobKey, bytes_of(bytes));
  bool marked = false;
  if (stored) {
    const auto mark = store.kv_get(session::kSignedInBeforeKey);
    marked = mark && *mark && **mark == "1";
  }
  if (!marked) (void)store.kv_set(session::kSignedInBeforeKey, "1");
  state->snapshot.online = false;
  if (auto credential = session::blob_text(store, session::kStaffDeviceKey)) net.set_staff_device(std::move(credential));
  if (net.has_staff_device()) {
    auto expiry = store.kv_get(session::kTokenExpiresAtKey);
    net.set_token_expiry(expiry && *expiry ? std::optional<std::string>(**expiry) : std::nullopt);
  }
  set_active_user(core, state->snapshot.user_id);
  const session::SessionSnapshot snapshot = state->snapshot;
  core.session().set(std::move(*state));
  return snapshot;
}

}  // namespace

std::optional<session::SessionSnapshot> restore_session(Core& core, std::string_view bytes) {
  return put_session_in_force(core, bytes, false);
}

std::optional<session::SessionSnapshot> restore_session_cached(Core& core) {
  auto bytes = core.store().blob_get(session::kSessionBlobKey);
  if (!bytes || !*bytes) return std::nullopt;
  const std::string text((*bytes)->begin(), (*bytes)->end());
  return put_session_in_force(core, text, true);
}

Result<session::SessionSnapshot> sign_in(Core& core, const net::LoginRequest& asked, std::chrono::nanoseconds limit) {
  net::LoginRequest request = asked;
  if (auto branch = session::device_config_load(core.store()).branch_id) request.branch_id = std::move(branch);
  auto online = login_bounded(core, request, limit);
  if (online) return online;
  const bool may_fall_back = request.mode == net::LoginMode::pin && request.pin && request.branch_id;
  if (may_fall_back && net::net_error_is_offline(online.error())) {
    return offline_sign_in(core, request.name.value_or(""), *request.pin, *request.branch_id);
  }
  return online;
}

Result<session::SessionSnapshot> login(Core& core, const net::LoginRequest& request) {
  return login_bounded(core, request, std::nullopt);
}

Result<session::SessionSnapshot> offline_sign_in(Core& core, std::string_view name, std::string_view pin,
                                                 std::string_view branch_id) {
  store::Store& store = core.store();
  auto match = session::match_offline_person(store, name, pin, core.current_locale());
  if (!match) return fail(match.error());
  auto state = session::build_offline_session(store, *match, branch_id);
  if (!state) return fail(state.error());
  const auto previous = core.session().state();
  const std::uint64_t generation = hand_over_token(core, previous ? previous->token : std::nullopt, state->snapshot.user_id);
  session::SessionSnapshot snapshot = state->snapshot;
  if (!replace_session(core, std::move(*state), generation)) return fail(superseded());
  session::session_refresh_from_teller_row(core.session(), store, branch_id);
  if (auto now = core.session().snapshot()) snapshot = std::move(*now);
  return snapshot;
}

Result<session::SessionSnapshot> unlock_offline(Core& core, std::string_view name, std::string_view pin,
                                                std::string_view branch_id) {
  return offline_sign_in(core, name, pin, branch_id);
}

Result<void> logout(Core& core, bool discard_outbox) {
  store::Store& store = core.store();
  park_carts_on_sign_out(core);
  net::NetState& net = core.net();
  net.begin_session_token(std::nullopt);
  core.session().set_previous_teller_token(false);
  (void)replace_session(core, std::nullopt, std::nullopt);
  (void)store.blob_delete(session::kStaffDeviceKey);
  (void)store.kv_set(session::kTokenExpiresAtKey, "");
  net.set_staff_device(std::nullopt);
  net.set_token_expiry(std::nullopt);
  realtime_unsubscribe(core);
  {
    const std::string device_id = core.lan_device_id();
    cart::reset_empty_carts(core.cart(), store, device_id, core.now_with_clock_skew().to_rfc3339());
  }
  if (till::migrate_legacy_current_shift(store)) (void)store.kv_delete(session::kActiveUserKey);
  if (discard_outbox) return store::outbox_clear(store);
  return {};
}

void fetch_branch_profile(Core& core) {
  const auto who = core.session_snapshot();
  if (!who || !who->org_id || !who->branch_id) return;
  auth::fetch_branch_profile(core.net(), core.store(), *who->branch_id);
  // The open till's order numbers go on from the highest its ledger holds, whatever the fetch did.
  store::Store& store = core.store();
  auto current = till::current_till(store);
  if (!current || !*current || !(*current)->is_open) return;
  const std::string till_id = (*current)->id;
  ensure_till_ledger(core, till_id);
  auto orders = ledger_ops::ledger_orders_of_till(store, till_id);
  if (!orders) return;
  std::uint64_t highest = 0;
  for (const ledger_ops::OrderSummaryView& o : *orders) {
    if (o.order_number && *o.order_number > 0) {
      highest = std::max(highest, static_cast<std::uint64_t>(*o.order_number));
    }
  }
  (void)store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) {
    return sync::raise_order_number_base(locked, till_id, highest);
  });
}

Result<void> sync_session_and_outbox(Core& core) {
  store::Store& store = core.store();
  auth::refresh_token_and_permissions(core.net(), core.session(), store);
  const std::string branch = core.session_branch_id().value_or("");
  const auto row = session::branch_settings_row(store, branch);
  // Synced branch settings carry the sales settings themselves (the pulled-row pass applies them).
  const bool settings_synced = row && row->find("tax_policy") != nullptr;
  const auto state = core.session().state();
  if (!settings_synced && state && state->token) {
    if (auto me = auth::fetch_me(core.net())) {
      if (!has_cached_org_modules(core) && state->snapshot.org_id) refresh_org_modules(core, *state->snapshot.org_id);
      session::set_session_org_settings(
          core.session(), store,
          session::OrgSalesSettings{me->tax_policy.tax_rate, me->tax_policy.tax_inclusive,
                                    me->tax_policy.service_charge_rate, me->tax_policy.service_charge_taxable,
                                    me->require_table_for_orders.value_or(false)});
    }
  }
  (void)store::outbox_release_untried(store);
  Result<void> flushed = flush_outbox(core);
  if (!sync::stream_has_full_pull(store, branch)) refresh_floor_from_server(core);
  return flushed;
}

std::uint32_t pin_wait_seconds(Core& core) { return session::pin_wait_seconds(core.store()); }

bool can_ask_manager(Core& core, std::string_view capability) {
  const auto state = core.session().state();
  if (!state || session::session_can(*state, capability) || !state->authz) return false;
  const auto& keys = state->authz->ask_manager;
  return std::find(keys.begin(), keys.end(), capability) != keys.end();
}

}  // namespace velto
