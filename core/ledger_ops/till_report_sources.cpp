/*
 * Wires the parity check's callbacks to one store; the reports are read anew at every call, so
 * each answer reflects the store at that moment.
 */
#include "core/ledger_ops/till_report_sources.h"

#include <optional>
#include <utility>

#include "core/ledger_ops/till_report_cache.h"
#include "core/ledger_ops/till_report_view.h"

namespace velto::ledger_ops {

till::TillReportSources till_report_sources(store::Store& store, menu::PaymentLabelResolver label,
                                            EnsureTillLedger ensure_till_ledger) {
  till::TillReportSources s;
  // The label look-up is copied into the closure, so the caller's own resolver may go away.
  s.ledger_report = [&store, label](std::string_view till_id) { return ledger_till_report_view(store, till_id, label); };
  s.current_server_report = [&store, label](std::string_view till_id) -> Result<std::optional<till::TillReportView>> {
    auto report = current_till_report(store, till_id);
    // A failed read stays an error; only a report that is not current becomes none.
    if (!report) return fail(std::move(report.error()));
    if (!*report) return std::optional<till::TillReportView>{};
    return std::optional<till::TillReportView>(server_till_report_view(**report, 0, label));
  };
  s.cached_server_report = [&store, label](std::string_view till_id) -> std::optional<till::TillReportView> {
    // No currency test is made here, so this report may lag behind the till.
    auto report = till_reports_get(store, till_id);
    if (!report) return std::nullopt;
    return server_till_report_view(*report, 0, label);
  };
  s.figure_map = [](const till::TillReportView& report) { return till_report_digest(report); };
  s.ensure_till_ledger = std::move(ensure_till_ledger);
  return s;
}

}  // namespace velto::ledger_ops
