// The parity check of one till (the report the UI shows of it), over the ledger's reports and the
// cloud service's cached ones; the steps of its own are in till/parity.h.
//
// check_till_parity takes the best source this terminal has. When the ledger holds every row of
// the till (till::till_is_complete), the report computed from the ledger
// (ledger_till_report_view); when the server's report of the till is also current
// (current_till_report), the digests of the two (till_report_digest) are compared figure by figure
// and every difference is recorded as a parity divergence (the ledger's report is returned all the
// same, and nothing is written). Otherwise it asks once for the till's history
// (ensure_till_ledger) and answers with the server's cached report (till_reports_get) corrected by
// this terminal's queued commands of the till (till::with_queued_cash); without a cached report,
// with the ledger's report; none when there is neither. Server reports become views with their
// figures unchanged (server_till_report_view); a failure of the current report only skips the
// comparison. Failures of the ledger report and of the outbox read are returned unchanged.
//
// current_till_parity_report: the current till (till::require_current_till; validation "till"
// "no till" when none), then check_till_parity of it; none there is validation "till" "this till
// is not on this device yet".
#pragma once

#include <optional>
#include <string_view>

#include "base/error.h"
#include "core/ledger_ops/till_fill.h"
#include "core/menu/payment_methods.h"
#include "core/till/till_records.h"

namespace velto::obs {
class EventLogRing;
}  // namespace velto::obs

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::ledger_ops {

// The report of `till_id` (see the file comment); none when the till is not on this device.
Result<std::optional<till::TillReportView>> check_till_parity(store::Store& store, obs::EventLogRing& log,
                                                              const TillHistoryAsk& ask,
                                                              const menu::PaymentLabelResolver& label,
                                                              std::string_view till_id);

// The parity report of the till current on this terminal (see the file comment).
Result<till::TillReportView> current_till_parity_report(store::Store& store, obs::EventLogRing& log,
                                                        const TillHistoryAsk& ask,
                                                        const menu::PaymentLabelResolver& label);

}  // namespace velto::ledger_ops
