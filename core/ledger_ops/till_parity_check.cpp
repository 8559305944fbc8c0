/*
 * Picks the ledger's report or the server's cached one for a till, and logs their differences when
 * both can be used. current_till_parity_report resolves the current till, passes its id to
 * check_till_parity and turns an empty answer into an error.
 */
#include "core/ledger_ops/till_parity_check.h"

#include <utility>

#include "core/ledger_ops/till_report_cache.h"
#include "core/ledger_ops/till_report_view.h"
#include "core/till/current_till.h"
#include "core/till/local_till_report.h"
#include "core/till/parity.h"

namespace velto::ledger_ops {

Result<std::optional<till::TillReportView>> check_till_parity(store::Store& store, obs::EventLogRing& log,
                                                              const TillHistoryAsk& ask,
                                                              const menu::PaymentLabelResolver& label,
                                                              std::string_view till_id) {
  if (till::till_is_complete(store, till_id)) {
    auto local = ledger_till_report_view(store, till_id, label);
    // An error and an empty result both leave here, because the code below dereferences the view.
    if (!local || !*local) return local;
    auto server = current_till_report(store, till_id);
    if (server && *server) {
      // Both sides pass through the same view type, label resolver and digest, so differences in
      // format don't count as divergences.
      till::report_till_divergence(log, till_id, till_report_digest(server_till_report_view(**server, 0, label)),
                                   till_report_digest(**local));
    }
    return local;
  }

  // The answer is built from what the cache holds right after this ask; a report that arrives
  // later shows only in a later call.
  ensure_till_ledger(store, ask, till_id);
  auto cached = till_reports_get(store, till_id);
  if (!cached) return ledger_till_report_view(store, till_id, label);
  auto view = till::with_queued_cash(store, ask.session, till_id, server_till_report_view(*cached, 0, label));
  if (!view) return fail(std::move(view.error()));
  return std::optional<till::TillReportView>(std::move(*view));
}

Result<till::TillReportView> current_till_parity_report(store::Store& store, obs::EventLogRing& log,
                                                        const TillHistoryAsk& ask,
                                                        const menu::PaymentLabelResolver& label) {
  auto current = till::require_current_till(store);
  if (!current) return fail(std::move(current.error()));
  auto report = check_till_parity(store, log, ask, label, current->id);
  if (!report) return fail(std::move(report.error()));
  if (!*report) return fail(VeltoError::validation("till", "this till is not on this device yet"));
  return std::move(**report);
}

}  // namespace velto::ledger_ops
