// The till report as the UI receives it (till::TillReportView, 39 fields), built from the local
// ledger or from the cloud service's report, so that either side can be shown and the two compared
// (till_report_cache.h digests them).
//
// From the ledger: the ledger's till report (till::till_report_from_ledger) gives the figures,
// the payment and cash lines and the spot views; the till's own record gives who opened it, when,
// with what, and how it closed; the till's orders give the order-number range (every order row,
// whatever its status or origin) and, when the record names none, the largest device code. The
// reconciliation lines come from the record's "reconciliation" when it reads as a non-empty list,
// else from the service's close answer kept under "till:close_result:" + till id when it reads with
// lines, else from this terminal's own close kept under "till:close_lines:" + till id (missing or
// unreadable: no lines). Record fields are read leniently: a missing key or a value of another JSON type gives
// the default (empty text, 0, false, none); an integer is a JSON integer within int64. The report
// says from_server false, and generated_at is the store clock's UTC time ("+00:00").
//
// From the server: the report's figures unchanged (only `extra` added to expected_cash; the cash
// sales are its cash methods' takings, the cash of its refunded sales and its cash tips), its
// times as RFC 3339 in their own offsets with "+00:00" for UTC, missing optional figures as 0,
// from_server true.
//
// Failures: a database error is internal "db: " + the database's text; an error of the ledger
// report or of the kv read of the close answer is passed on. Nothing is written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/tills.h"
#include "base/error.h"
#include "core/menu/payment_methods.h"
#include "core/till/local_till_report.h"
#include "core/till/till_records.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::ledger_ops {

inline constexpr std::string_view kCloseResultKeyPrefix = "till:close_result:";

// One view per line, in order; the label is the caller's look-up of the line's method code.
std::vector<till::ReconciliationLineView> reconciliation_lines_to_views(
    std::span<const api::TillReconciliationLine> lines, const menu::PaymentLabelResolver& label);

// The report's reconciliation notes as a reader in `locale` reads them: a blind count's note, which
// the close wrote in its own language (and which the service keeps as written), in `locale`'s
// words; a teller's own note as written.
void notes_in_language(std::vector<till::ReconciliationLineView>& lines, std::string_view locale);

// A close answer as kept in kv: "till" and "reconciliation" required.
json::JsonResult<api::CloseTillResponse> read_close_till_response(std::string_view text);

// The view of a ledger report already computed for `till_id` (so that a caller that needs the
// ledger report itself computes it once).
Result<till::TillReportView> till_report_view_from_ledger(store::Store& store, std::string_view till_id,
                                                          const till::LedgerTillReport& report,
                                                          const menu::PaymentLabelResolver& label);

// The locally built report of the till; none when the ledger does not hold it.
Result<std::optional<till::TillReportView>> ledger_till_report_view(store::Store& store, std::string_view till_id,
                                                                    const menu::PaymentLabelResolver& label);

// ledger_till_report_view when the ledger holds every row of the till (till_is_complete), else none.
Result<std::optional<till::TillReportView>> ledger_till_report_view_if_complete(
    store::Store& store, std::string_view till_id, const menu::PaymentLabelResolver& label);

// The server's report as a view; `extra` is added to expected_cash. Cannot fail.
till::TillReportView server_till_report_view(const api::TillReportResponse& report, std::int64_t extra,
                                             const menu::PaymentLabelResolver& label);

}  // namespace velto::ledger_ops
