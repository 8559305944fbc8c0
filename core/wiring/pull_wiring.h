// The core's pull: the pull driver (core/sync/pull_driver.h) run through the scheduler's pull gate
// (core/sync/pull_gate.h), with its outcome recorded where the rest of the terminal looks for it.
//
// pull_sync_with_status, after the gate ran this call's pull (a caller that shares an earlier
// pull's outcome returns it without recording it again):
// - signed in with a branch: the branch stream's row (core/sync/stream_status.h) with the time now;
// - success: the realtime stream restarted when it stopped for good, then the session marked
//   online; a connection-class failure (net::net_error_is_offline) counts one offline result;
//   other failures leave the mark alone;
// - the sync note: "done", "offline" or "error" with the error's text (note_pull_outcome).
// `explicit_call`: the caller asks for this pull itself (sync now, sync full, the floor refresh),
// so it never takes an outcome older than its call; the scheduler's kick answers the requests
// counted by request_sync_soon and passes false.
//
// sync_now and sync_full: sync_session_and_outbox (core/wiring/sign_in_wiring.h: the token and session
// refreshed, the outbox drained, the floor read once when the branch never had a full pull),
// then an explicit pull (sync_full a full snapshot, then the catalog fetched whole). sync_now
// never fails: its answer is the status report, which tells what a failed pull met (its note and
// freshness; nobody signed in, offline or a refusal alike). sync_full answers the pull's error when
// it failed.
//
// probe_connectivity, refresh_connectivity and reconfigure_push_now: core/sync/connectivity.h with
// the core's network state, store, session, scheduler and clock, its drain (flush_outbox) and an
// explicit pull; push-now's check is kept in the core's push check slot and the answer is the
// readiness report (reconfigure_readiness_report) that takes it.
//
// The core's scheduler runs the kick's and the loop's pulls through here (bind_pull_tasks).
//
// repair_assets: the asset repair (sync::repair_assets in core/sync/asset_download.h) for the
// signed-in branch in this terminal's assets folder. Nothing signed in: nothing done.
#pragma once

#include <cstdint>
#include <stop_token>

#include "base/error.h"
#include "core/session/reconfigure_gate.h"
#include "core/sync/pull_driver.h"
#include "core/sync/sync_report.h"

namespace velto {

class Core;

// The driver's inputs for the signed-in branch (empty branch id when nobody is signed in).
sync::PullContext pull_context(Core& core, std::stop_token stop = {});

Result<std::uint32_t> pull_sync_with_status(Core& core, bool full, bool explicit_call);

// The core's assets folder (core/assets/asset_store.h); none when it cannot be used.
std::optional<std::filesystem::path> core_assets_dir(Core& core);
Result<void> repair_assets(Core& core);

// The status report of the core (core/sync/sync_report.h).
sync::SyncStatusView sync_status(Core& core);

sync::SyncStatusView sync_now(Core& core);
Result<sync::SyncStatusView> sync_full(Core& core);

bool probe_connectivity(Core& core);
bool refresh_connectivity(Core& core);
session::ReconfigureReadinessView reconfigure_push_now(Core& core);

// Sets the scheduler's drain and pull to the core's (the core's start calls it once).
void bind_pull_tasks(Core& core);

}  // namespace velto
