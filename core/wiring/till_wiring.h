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
#pragma once

#include <string_view>

#include "base/error.h"
#include "core/ledger_ops/close_figures.h"
#include "core/ledger_ops/till_fill.h"
#include "core/menu/payment_methods.h"
#include "core/till/till_records.h"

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

}  // namespace velto
