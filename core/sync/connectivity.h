// Whether the cloud service can be reached, and what the terminal does when it can: the health
// probe, the fuller connectivity refresh and the reconfiguration's "push now".
//
// Every answered probe (GET /health, any status) marks the session reachable
// (net::session_set_reachable: online, the offline count back to 0). The probe and the refresh
// keep the server clock skew of the answer's Date header (the core's skew and kv
// "clock_skew_secs", a failed write ignored; no usable Date leaves both); push-now does not.
//
// probe_connectivity: the probe; answered: skew, reachable, the outbox items that only the
//   connection held back released (never tried, or whose last try met no answer:
//   store::outbox_release_untried, a failure ignored), true. Unanswered: false, nothing changed.
// refresh_connectivity:
//   1. was the session online (false when nobody is signed in);
//   2. the probe. Answered: skew; reachable; auth::refresh_token_and_permissions; release; drain;
//      the pull, unless the session was online and the realtime stream is connected or the sync
//      loop runs (they keep it current); auth::reload_missing_permissions; true whatever these met;
//   3. unanswered: one offline result (session::set_session_online(false): online drops at the
//      second in a row); with a bearer token and the drain not paused, a drain; then the session's
//      online flag (false when nobody is signed in).
// push_now (the reconfiguration panel's "Push now"), then kept in the core's push check slot:
//   answered: reachable; release; drain; signed in with a branch: the pull, `confirmed` its
//   success (nobody signed in, or no branch: confirmed); a second drain. Unanswered: neither
//   reachable nor confirmed, nothing else done. `checked_at_ms` is the local clock at the end,
//   without the server skew (the readiness compares it with the same clock).
//
// None of them fails: every failure after an answered probe is dropped and the next step runs.
// They block the calling thread across their requests and take no lock of their own; the
// session's lock is taken only briefly inside the session calls.
#pragma once

#include <functional>

#include "base/time/clock.h"
#include "core/net/net_state.h"
#include "core/session/reconfigure_gate.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"

namespace velto::sync {

struct ConnectivityContext {
  net::NetState& net;
  store::Store& store;
  session::SessionSlot& session;
  const Scheduler& scheduler;  // whether the realtime stream or the sync loop keeps the rows current
  const Clock& clock;
  std::function<void()> flush_outbox;  // one drain, its outcome recorded by the drain
  std::function<bool()> pull;          // one pull asked for by this call; true when it succeeded
};

bool probe_connectivity(const ConnectivityContext& cx);
bool refresh_connectivity(const ConnectivityContext& cx);
session::PushCheck push_now(const ConnectivityContext& cx, session::PushCheckSlot& slot);

}  // namespace velto::sync
