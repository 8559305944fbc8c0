// The till calls of the core: the till operations (core/till_ops) bound to the core's store,
// session, clocks, LAN device id, network, cart lock, locale and tasks. Each reads what it takes
// of the core when it begins.
// - The service's pre-fill and forced close go out on the core's REST configuration under the
//   5 s server-call limit. The LAN seam (core/lan/lan_tills.h) is the running LAN node's, copied
//   from the core's LAN slot when the call begins and held to its end; while the LAN is stopped
//   it is none: no peer's word, no live peer, nothing announced.
// - open_till starts the till-open sync when the opening says it is due; a cash movement asks the
//   scheduler for a sync after its commit; close_till flushes the outbox between the close's
//   commit and its outcome.
// - start_till_open_sync: the till-open record "running" for the till, then one core task
//   ("velto-till-open-sync") drains the outbox twice (note "draining" between) and pulls; the
//   record ends "done" with the pull's count, or "stale" with "offline" (offline, transient,
//   HTTP 407/408/511, an internal "decode:" failure) or "http_err". A task that cannot start ends it
//   "stale"/"offline" at once, so the record never stays "running" for a kick.
// - The close's flush is settle's bounded flush (at most 2.5 s, no lock held).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/till_ops/cash_movement.h"
#include "core/till_ops/close_till.h"
#include "core/till_ops/open_till.h"
#include "core/till_ops/open_tills.h"
#include "core/till_ops/till_lock.h"

namespace velto {

class Core;

till_ops::TillActEnv till_act_env(Core& core);

// Hands the running LAN node the tills open on this terminal and the device code (its beacon
// carries them from its next cycle); nothing while the LAN is stopped.
void advertise_open_tills(Core& core);
till_ops::CloseEnv till_close_env(Core& core);

Result<till_ops::OpenTillOutcome> open_till(Core& core, std::int64_t opening_cash,
                                            const std::optional<std::string>& edit_reason);
Result<till_ops::CashMovementView> record_cash_movement(Core& core, const till_ops::CashMovementInput& input);
Result<till_ops::CashMovementView> record_expense_advance(Core& core, std::int64_t amount, std::string note,
                                                          std::string advance_to);
till_ops::ClosePreflightView close_preflight(Core& core);
Result<till_ops::CloseTillOutcomeView> close_till(Core& core, const till_ops::CloseTillInput& input);
Result<void> force_close_till(Core& core, std::string_view till_id, std::string_view reason);

till_ops::TillLockView till_lock(Core& core);
Result<std::optional<till_ops::TillElsewhereView>> check_till_elsewhere(Core& core);
Result<std::vector<till_ops::BranchOpenTillView>> branch_open_tills(Core& core);
std::vector<std::string> capabilities(Core& core);
bool has_permission(Core& core, std::string_view resource, std::string_view action);
// The environment name the core was made with, for diagnostics.
std::string environment(Core& core);
Result<std::optional<till::TillView>> refresh_till(Core& core);

void start_till_open_sync(Core& core, std::string_view till_id);
// Why a failed pull leaves the till-open record "stale": "offline" or "http_err" (above).
std::string till_open_sync_stale_reason(const VeltoError& e);

}  // namespace velto
