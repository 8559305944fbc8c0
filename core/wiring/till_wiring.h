// The bindings of the core object to the till reads: the ask for a till's history with the core's
// session, fills and task runner, and the fill task itself (ledger_ops/till_history_fill.h does
// the work); the payment-method labels of the core's locale; the branch's till fetch; the till
// report of the current till (call 302 `till_report`, also used by 304 and 74) and the close-till
// preview (calls 85 `close_figures` and 88 `close_till_preview`).
//
// The fill task runs on a named core task ("velto-till-fill"). It holds the core weakly: it takes
// the store, the network state and the session's branch from it when it starts and lets it go
// again, so a core that is going is never kept alive by a waiting fill; the core's stop request
// cancels the request in flight. When it ends, for whatever reason, the till leaves the fills in
// flight; only a fill that succeeded records its fill sequence. A start the core refuses gives the
// claim back.
//
// till_report_local is ledger_ops::current_till_parity_report, till_close_figures is
// ledger_ops::till_close_figures with the tills the running LAN node's live peers announce (none
// while the LAN is stopped).
//
// The till acts: the till operations (core/till_ops) bound to the core's store,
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
//   "stale"/"offline" at once, so the record never stays "running" for a kick
//   (sync::till_open_sync_stale_reason names why a pull failed).
// - The close's flush is settle's bounded flush (at most 2.5 s, no lock held).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/ledger_ops/close_figures.h"
#include "core/ledger_ops/till_fill.h"
#include "core/menu/payment_methods.h"
#include "core/till/till_records.h"
#include "core/till_ops/cash_movement.h"
#include "core/till_ops/close_till.h"
#include "core/till_ops/open_till.h"
#include "core/till_ops/open_tills.h"
#include "core/till_ops/till_lock.h"

namespace velto {

class Core;

void ensure_till_ledger(Core& core, std::string_view till_id);

// The start of a till's fill as a core task; holds the core weakly.
ledger_ops::StartTillFill till_fill_starter(Core& core);

// The ask for a till's history with the core's session, fills and fill start.
ledger_ops::TillHistoryAsk till_history_ask(Core& core);

// The payment-method label of the core's locale and cached methods.
menu::PaymentLabelResolver payment_label(Core& core);

// The branch's till fetch (ledger_ops/branch_tills.h) with the core's store, network state and
// started set; runs on the caller's thread.
void fetch_branch_tills(Core& core, std::string_view branch_id);

Result<till::TillReportView> till_report_local(Core& core);

Result<ledger_ops::CloseTillPreviewView> till_close_figures(Core& core);
// The open-bills notice (ledger_ops::open_bills_notice) of the signed-in branch, old bills told by
// the clock with the server's skew; the till context's refusals first.
Result<std::optional<till::OpenBillsNoticeView>> open_bills_notice(Core& core);

// ---- the till acts ----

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

}  // namespace velto
