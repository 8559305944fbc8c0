// The core's side of the till history fill: ensure_till_ledger with the core's session, fills and
// task runner, and the fill task itself (ledger_ops/till_history_fill.h does the work).
//
// The task runs on a named core task ("velto-till-fill"). It holds the core weakly: it takes the
// store, the network state and the session's branch from it when it starts and lets it go again,
// so a core that is going is never kept alive by a waiting fill; the core's stop request cancels
// the request in flight. When it ends, for whatever reason, the till leaves the fills in flight;
// only a fill that succeeded records its fill sequence. A start the core refuses gives the claim
// back.
#pragma once

#include <string_view>

#include "core/ledger_ops/till_fill.h"
#include "core/menu/payment_methods.h"
#include "core/till/parity.h"

namespace velto {

class Core;

void ensure_till_ledger(Core& core, std::string_view till_id);

// ensure_till_ledger of `core` as the callable the ledger reads take; holds the core weakly.
ledger_ops::StartTillFill till_fill_starter(Core& core);

// The payment-method label of the core's locale and cached methods.
menu::PaymentLabelResolver payment_label(Core& core);

// The parity check's sources over the core's store, with its labels and ensure_till_ledger.
till::TillReportSources till_report_sources(Core& core);

// The branch's till fetch (ledger_ops/branch_tills.h) with the core's store, network state and
// started set; runs on the caller's thread.
void fetch_branch_tills(Core& core, std::string_view branch_id);

}  // namespace velto
