/*
 * Probes the service and runs the follow-up work in a fixed order. Held-back outbox items are
 * released before a drain, so that the same drain can take them, and the session is marked
 * reachable before either. The steps' own failures do not stop the sequence.
 */
#include "core/sync/connectivity.h"

#include <string>

#include "core/auth/session_fetches.h"
#include "core/net/json_calls.h"
#include "core/net/session_token.h"
#include "core/store/outbox.h"

namespace velto::sync {

namespace {

// The probe; none when the service did not answer, else the answer's clock skew (none without a
// usable Date header).
std::optional<std::optional<std::int64_t>> probe(const ConnectivityContext& cx) {
  auto answered = net::probe_health(cx.net);
  if (!answered) return std::nullopt;
  // Stays an engaged outer optional even when the skew inside is none, so callers can tell an
  // answer without a date from no answer.
  return *answered;
}

void keep_clock_skew(const ConnectivityContext& cx, const std::optional<std::int64_t>& skew) {
  if (!skew) return;
  cx.net.set_clock_skew(*skew);
  (void)cx.store.kv_set("clock_skew_secs", std::to_string(*skew));
}

bool session_online(const session::SessionSlot& session) {
  const auto snapshot = session.snapshot();
  return snapshot && snapshot->online;
}

void release_untried(const ConnectivityContext& cx) { (void)store::outbox_release_untried(cx.store); }

}  // namespace

bool probe_connectivity(const ConnectivityContext& cx) {
  const auto answer = probe(cx);
  if (!answer) return false;
  keep_clock_skew(cx, *answer);
  net::session_set_reachable(cx.session, true);
  release_untried(cx);
  return true;
}

bool refresh_connectivity(const ConnectivityContext& cx) {
  // Read before the probe, because marking the session reachable below would hide that it had been
  // offline.
  const bool was_online = session_online(cx.session);
  const auto answer = probe(cx);
  if (!answer) {
    session::set_session_online(cx.session, false);
    if (cx.net.has_token() && !cx.session.auth_paused()) cx.flush_outbox();
    // May still be true without an answer: the first miss of an online session does not yet drop
    // the flag.
    return session_online(cx.session);
  }
  keep_clock_skew(cx, *answer);
  net::session_set_reachable(cx.session, true);
  auth::refresh_token_and_permissions(cx.net, cx.session, cx.store);
  release_untried(cx);
  cx.flush_outbox();
  const bool kept_current = cx.scheduler.realtime_connected() || cx.scheduler.loop_running();
  // A session that was offline pulls even with the stream connected; one that was online pulls
  // only when neither stream nor loop is running.
  if (!(was_online && kept_current)) (void)cx.pull();
  auth::reload_missing_permissions(cx.net, cx.session, cx.store);
  return true;
}

session::PushCheck push_now(const ConnectivityContext& cx, session::PushCheckSlot& slot) {
  session::PushCheck check;
  // Tests only the outer optional, so an answer without a usable skew counts as reachable.
  if (probe(cx)) {
    check.reachable = true;
    net::session_set_reachable(cx.session, true);
    release_untried(cx);
    cx.flush_outbox();
    const auto snapshot = cx.session.snapshot();
    check.confirmed = snapshot && snapshot->branch_id ? cx.pull() : true;
    // Takes up whatever was queued while the pull ran.
    cx.flush_outbox();
  }
  check.checked_at_ms = cx.clock.now_unix_millis();
  slot.record(check);
  return check;
}

}  // namespace velto::sync
