/*
 * Binds the core's store, session and callbacks to the report and close-preview code, which take
 * them as arguments. Both functions hand errors from below back to the caller unchanged.
 */
#include "core/till_screens.h"

#include <string>

#include "core/core.h"
#include "core/ledger_ops/floor_layout.h"
#include "core/till/current_till.h"
#include "core/till/parity.h"
#include "core/till_history_fill.h"

namespace velto {

Result<till::TillReportView> till_report_local(Core& core) {
  auto current = till::require_current_till(core.store());
  if (!current) return fail(std::move(current.error()));
  auto report = till::check_till_parity(core.store(), core.event_log(), core.session(), current->id,
                                        till_report_sources(core));
  if (!report) return fail(std::move(report.error()));
  // The outer Result carried a failure of the check itself; an empty optional inside it means the
  // check ran but had no report.
  if (!*report) return fail(VeltoError::validation("till", "this till is not on this device yet"));
  return std::move(**report);
}

Result<ledger_ops::CloseTillPreviewView> till_close_figures(Core& core) {
  const ledger_ops::CloseFiguresContext context{
      .store = core.store(),
      .label = payment_label(core),
      .ensure_till_ledger = [&core](std::string_view till_id) { ensure_till_ledger(core, till_id); },
      .lan_open_tills = {},
      .seated_tables = [&core]() -> Result<std::int64_t> {
        auto layout = ledger_ops::floor_layout_view(core.store(), core.lan_device_id());
        // A layout that can't be read fails the count; it is not taken as zero seated tables.
        if (!layout) return fail(std::move(layout.error()));
        return ledger_ops::seated_table_count(*layout);
      },
  };
  return ledger_ops::till_close_figures(context);
}

}  // namespace velto
