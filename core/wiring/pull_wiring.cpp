#include "core/wiring/pull_wiring.h"

#include "core/assets/asset_store.h"
#include "core/core.h"
#include "core/ledger_ops/ledger_parity_pass.h"
#include "core/wiring/floor_wiring.h"
#include "core/net/server_error.h"
#include "core/session/core_can.h"
#include "core/session/session.h"
#include "core/wiring/sign_in_wiring.h"
#include "core/wiring/till_wiring.h"
#include "core/store/store.h"
#include "core/sync/asset_download.h"
#include "core/sync/connectivity.h"
#include "core/sync/pull_gate.h"
#include "core/sync/scheduler.h"
#include "core/sync/stream_coverage.h"
#include "core/sync/stream_status.h"
#include "core/sync/sync_status.h"
#include "core/wiring/catalog_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/realtime_wiring.h"
#include "core/wiring/reconfigure_wiring.h"

namespace velto {

std::optional<std::filesystem::path> core_assets_dir(Core& core) {
  auto dir = assets::assets_dir(core.db_path(), core.lan_device_id());
  if (dir) return std::move(*dir);
  return std::nullopt;
}

Result<void> repair_assets(Core& core) {
  auto branch = core.session_branch_id();
  if (!branch) return {};
  auto dir = assets::assets_dir(core.db_path(), core.lan_device_id());
  if (!dir) return fail(std::move(dir.error()));
  sync::AssetSyncContext cx{.store = core.store(),
                            .net = core.net(),
                            .board = core.sync_status(),
                            .menu = &core.menu(),
                            .branch_id = std::move(*branch),
                            .assets_dir = std::move(*dir)};
  return sync::repair_assets(cx);
}

sync::PullContext pull_context(Core& core, std::stop_token stop) {
  auto branch = core.session_branch_id();
  return sync::PullContext{.store = core.store(),
                           .net = core.net(),
                           .board = core.sync_status(),
                           .menu = &core.menu(),
                           .session = &core.session(),
                           .branch_id = branch ? std::move(*branch) : std::string(),
                           .lan_device_id = core.lan_device_id(),
                           .stop = std::move(stop),
                           .assets_dir = core_assets_dir(core)};
}

Result<std::uint32_t> pull_sync_with_status(Core& core, bool full, bool explicit_call) {
  bool shared = false;
  const Result<std::uint32_t> outcome = core.scheduler().pull_gate().run(
      full, explicit_call,
      [&core](bool pull_full) {
        sync::PullContext cx = pull_context(core);
        auto pulled = sync::pull_sync(cx, pull_full);
        // The pull reached its end: the ledger's money held against the service's till reports.
        if (pulled) {
          const auto session = core.session().snapshot();
          ledger_ops::ledger_parity_pass({.store = core.store(),
                                          .net = core.net(),
                                          .sleeper = core.sleeper(),
                                          .log = core.event_log(),
                                          .label = payment_label(core),
                                          .online = session && session->online,
                                          .reads_open_tills = session::core_can(core.session(), "till.cash_spot_check")});
        }
        return pulled;
      },
      &shared);
  // The pull that ran recorded its outcome; a caller that shares it records nothing again, so a
  // stream row never shows a success newer than the pull that had it.
  if (shared) return outcome;
  // The session's online mark takes the outcome as a replay result does, before the stream's row
  // announces the pull ("sync"): whoever reads the status on that news reads the mark it left.
  if (outcome) {
    // The rows may have closed a till this terminal announces (force-closed from another one): the
    // beacon is handed the tills open here again.
    advertise_open_tills(core);
    restart_realtime_if_needed(core);
    session::set_session_online(core.session(), true);
  } else if (net::net_error_is_offline(outcome.error())) {
    session::set_session_online(core.session(), false);
  } else if (outcome.error().kind == ErrorKind::unauthenticated) {
    // The service answered, refusing the session: in reach, the session to be signed in again,
    // marked as a refused send marks it, so the shell asks for the PIN with nothing waiting to be
    // sent (a renewal that works takes the mark away again).
    session::set_session_online(core.session(), true);
    if (core.session().is_signed_in()) core.session().set_auth_paused(true);
  }
  sync::note_pull_outcome(core.sync_status(), outcome);
  if (auto branch = core.session_branch_id()) {
    sync::record_branch_stream_status(core.store(), *branch, outcome ? nullptr : &outcome.error(),
                                      core.clock().now_unix_millis());
  }
  return outcome;
}

namespace {

// The first phase of the manual syncs: the session brought up to date (its token too), what the
// terminal queued goes out first, and a branch that never had a full pull reads its floor once.
void push_before_pull(Core& core) { (void)sync_session_and_outbox(core); }

}  // namespace

sync::SyncStatusView sync_status(Core& core) {
  return sync::sync_status_report({.board = core.sync_status(),
                                   .session = core.session(),
                                   .store = core.store(),
                                   .realtime_connected = core.scheduler().realtime_connected()});
}

sync::SyncStatusView sync_now(Core& core) {
  push_before_pull(core);
  (void)pull_sync_with_status(core, false, true);  // its outcome is in the report
  return sync_status(core);
}

Result<sync::SyncStatusView> sync_full(Core& core) {
  push_before_pull(core);
  auto pulled = pull_sync_with_status(core, true, true);
  // The catalog is fetched whole whatever the pull did: it has its own stream row.
  (void)refresh_catalog(core, true);
  if (!pulled) return fail(std::move(pulled.error()));
  return sync_status(core);
}

namespace {

sync::ConnectivityContext connectivity_context(Core& core) {
  return sync::ConnectivityContext{.net = core.net(),
                                   .store = core.store(),
                                   .session = core.session(),
                                   .scheduler = core.scheduler(),
                                   .clock = core.clock(),
                                   .flush_outbox = [&core] { (void)flush_outbox(core); },
                                   .pull = [&core] { return pull_sync_with_status(core, false, true).has_value(); }};
}

}  // namespace

bool probe_connectivity(Core& core) { return sync::probe_connectivity(connectivity_context(core)); }

bool refresh_connectivity(Core& core) { return sync::refresh_connectivity(connectivity_context(core)); }

session::ReconfigureReadinessView reconfigure_push_now(Core& core) {
  (void)sync::push_now(connectivity_context(core), core.push_check());
  return reconfigure_readiness_report(core);
}

void bind_pull_tasks(Core& core) {
  // The scheduler's tasks run while they hold the core, so the core outlives each call.
  Core* raw = &core;
  core.scheduler().set_sync_tasks(sync::SyncTasks{
      .flush_outbox = [raw] { (void)flush_outbox(*raw); },
      .pull_sync_with_status = [raw] { return pull_sync_with_status(*raw, false, false); }});
}

}  // namespace velto
