// The till reads of the bridge that start from this terminal's current till, with the core's
// pieces bound: the till report (call 302 `till_report`, also used by 304 and 74) and the
// close-till preview (calls 85 `close_figures` and 88 `close_till_preview`).
//
// till_report_local: the current till (validation "till" "no till" when none), then the parity
// check's report of it (till::check_till_parity with till_report_sources); none there is
// validation "till" "this till is not on this device yet". The close preview is
// ledger_ops::till_close_figures; this terminal has no LAN state yet, so LAN peers count 0.
#pragma once

#include "base/error.h"
#include "core/ledger_ops/close_figures.h"
#include "core/till/till_records.h"

namespace velto {

class Core;

Result<till::TillReportView> till_report_local(Core& core);

Result<ledger_ops::CloseTillPreviewView> till_close_figures(Core& core);

}  // namespace velto
