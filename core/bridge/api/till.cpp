// Bodies of the till, cash and close calls.
#include "core/bridge/gen/api.h"
#include "core/checkout/payment_method_views.h"
#include "core/core.h"
#include "core/wiring/synced_lists_wiring.h"
#include "core/ledger_ops/branch_tills.h"
#include "core/ledger_ops/cash_movements.h"
#include "core/ledger_ops/order_summaries.h"
#include "core/ledger_ops/till_parity_check.h"
#include "core/ledger_ops/till_report_view.h"
#include "core/wiring/review_wiring.h"
#include "core/till/cash_spot.h"
#include "core/till/current_till.h"
#include "core/till/local_till_report.h"
#include "core/wiring/till_wiring.h"
#include "core/till_ops/reconciliation.h"
#include "core/till_ops/till_stats.h"
#include "core/wiring/attendance_wiring.h"
#include "core/wiring/outbox_wiring.h"

namespace velto::bridge::api {

// Answers the bridge's till, cash and close calls, mostly by handing the core, or its store,
// session and locale, to the code that does the work and passing back its result. The bodies with
// logic of their own decide who may see money figures, prepare the ledger before reading a till's
// rows, or reshape a result for the screens. Reports share one path: a till's report is built,
// held to the blind check, and only then paired with its drawer figure. State stays in the core,
// so calls meet through its store and session.
Result<::velto::api::ApprovalView> approve_cash_spot(Core& core, std::string pin) {
  return till::approve_cash_spot(core.session(), core.store(), core.current_locale(), pin);
}

Result<std::vector<till_ops::BranchOpenTillView>> branch_open_tills(Core& core) { return velto::branch_open_tills(core); }

Result<ledger_ops::CashSpotView> cash_spot_view(Core& core, std::optional<::velto::api::ApprovalView> approval) {
  return velto::cash_spot_view(core, approval);
}

session::ActDecisionView cash_spot_access(Core& core) {
  return till::cash_spot_access(core.session(), core.current_locale());
}

Result<std::optional<till_ops::TillElsewhereView>> check_till_elsewhere(Core& core) {
  return velto::check_till_elsewhere(core);
}

// Works from the two amounts alone, so the core goes unused. An absent count is passed on as
// absent, not as zero.
till_ops::CloseCountCheck close_count_check(Core&, std::int64_t expected_minor, std::optional<std::int64_t> counted_minor) {
  return till_ops::close_count_check(expected_minor, counted_minor);
}

// Two levels of answer: an error in the Result, or a success whose optional is empty when there is
// no current till.
Result<std::optional<till::TillView>> current_till_view(Core& core) { return till::current_till(core.store()); }

till_ops::ClosePreflightView close_preflight(Core& core) { return velto::close_preflight(core); }

Result<till_ops::CloseTillOutcomeView> close_till(Core& core, std::int64_t counted_minor, std::optional<std::string> cash_note,
                                                  std::vector<till_ops::ReconciliationEntry> reconciliation,
                                                  bool allow_held_open) {
  // The input is filled by position, so these values must keep the order of CloseTillInput's
  // fields.
  return velto::close_till(core, till_ops::CloseTillInput{counted_minor, std::move(cash_note), std::move(reconciliation),
                                                          allow_held_open});
}

// The expected figures only for a holder of the cash spot check, or with a manager's one-time
// approval for it (spent here).
Result<ledger_ops::CloseTillPreviewView> close_figures(Core& core, std::optional<::velto::api::ApprovalView> approval) {
  // Admission comes before the figures are worked out, so a refused caller gets the error and no
  // amounts. The approval has already been through this step if the figures fail afterwards.
  if (auto admitted = till::consume_cash_spot_approval(core.session(), core.store(), core.current_locale(), approval);
      !admitted) {
    return fail(admitted.error());
  }
  return till_close_figures(core);
}

// A person without the cash spot check counts blind: the same record with the amounts blanked.
Result<ledger_ops::CloseTillPreviewView> close_till_preview(Core& core) {
  // The figures are worked out for everyone, so a failure here reads the same whether or not the
  // person may see amounts.
  auto figures = till_close_figures(core);
  if (!figures) return fail(std::move(figures.error()));
  // Blanking happens on the core's side of the bridge, so the amounts never reach the screen of
  // someone counting blind.
  if (!till::can_cash_spot_check(core.session())) return ledger_ops::blind_close_preview(std::move(*figures));
  return figures;
}

Result<void> force_close_till(Core& core, std::string till_id, std::string reason) {
  return velto::force_close_till(core, till_id, reason);
}

// The cash movements of this terminal's current till, once the ledger is asked to hold its rows.
Result<std::vector<ledger_ops::CashMovementView>> list_cash_movements(Core& core) {
  // Without a current till the call ends here with that error, and the ledger is not asked for
  // anything.
  auto till = till::require_current_till(core.store());
  if (!till) return fail(till.error());
  // Must come before the read below, which takes its rows from the local store.
  ensure_till_ledger(core, till->id);
  return ledger_ops::till_cash_movements_local(core.store(), till->id);
}

Result<std::vector<ledger_ops::OrderSummaryView>> list_orders_for_till(Core& core, std::string till_id) {
  // Same order as list_cash_movements, but for whichever till the caller names, so no current till
  // is required.
  ensure_till_ledger(core, till_id);
  return ledger_ops::ledger_orders_of_till(core.store(), till_id);
}

Result<std::vector<ledger_ops::OrderSummaryView>> list_till_orders(Core& core) {
  // The till's id is not known here, so the ledger request goes in as a callback that takes the id
  // from the code reading the orders.
  return ledger_ops::till_orders_local(core.store(), [&core](std::string_view till_id) { ensure_till_ledger(core, till_id); });
}

Result<SyncedTillOrders> list_till_orders_synced(Core& core) { return velto::list_till_orders_synced(core); }

Result<std::vector<ledger_ops::TillSummaryView>> list_tills(Core& core) {
  // The branch comes from the session, not from the caller; a session that yields none ends the
  // call with its error.
  auto branch = core.session_branch_id();
  if (!branch) return fail(branch.error());
  return ledger_ops::branch_tills_local(core.store(), *branch);
}

Result<till_ops::OpenTillOutcome> open_till(Core& core, std::int64_t opening_cash_minor, std::optional<std::string> reason) {
  return velto::open_till(core, opening_cash_minor, reason);
}

std::optional<till::TillView> own_open_till(Core& core) { return till::find_own_open_till(core.store(), core.session()); }

Result<till_ops::CashMovementView> record_cash_movement(Core& core, std::int64_t amount_minor, std::string note,
                                                        std::optional<std::string> kind,
                                                        std::optional<std::string> corrects_id) {
  // Filled by position like the close input. The last field is left empty, as this call has no
  // argument for it.
  return velto::record_cash_movement(
      core, till_ops::CashMovementInput{amount_minor, std::move(note), std::move(kind), std::move(corrects_id), std::nullopt});
}

Result<std::optional<till::OpenBillsNoticeView>> open_bills_notice(Core& core) { return velto::open_bills_notice(core); }

Result<till::SpotViewLineView> record_cash_spot_print(Core& core, std::string view_id) {
  return velto::record_cash_spot_print(core, view_id);
}

Result<till_ops::CashMovementView> record_expense_advance(Core& core, std::int64_t amount_minor, std::string note,
                                                          std::string advance_to) {
  return velto::record_expense_advance(core, amount_minor, std::move(note), std::move(advance_to));
}

Result<std::uint32_t> refresh_review_flags(Core& core) { return velto::refresh_review_flags(core); }

Result<std::optional<till::TillView>> refresh_till(Core& core) { return velto::refresh_till(core); }

Result<std::uint32_t> retry_till_outbox(Core& core, std::string till_id) { return velto::retry_till_outbox(core, till_id); }

Result<std::int64_t> suggested_opening_cash_minor(Core& core) { return checkout::suggested_opening_cash_minor(core.store()); }

std::vector<std::string> take_pay_out_notices(Core& core) { return velto::take_pay_out_notices(core); }

// What the report's drawer figures leave for the sales: expected cash less the opening cash and the
// cash paid in, plus the cash paid out, in 64-bit arithmetic that wraps. The screens read the cash
// the sales took from the sales themselves (till_drawer_report).
std::int64_t till_cash_sales_minor(Core&, till::TillReportView report) {
  // Signed overflow is undefined in C++, so the sums are done on unsigned values, where wrapping
  // is defined.
  const auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
  // With 15000 expected, 10000 opening, 2000 paid in and 500 paid out, this gives 3500. A step
  // that dips below zero still comes out right: 1000 expected, 5000 opening and 6000 paid out give
  // 2000.
  return static_cast<std::int64_t>(u(report.expected_cash) - u(report.opening_cash) - u(report.cash_in) +
                                   u(report.cash_out));
}

bool till_wenra_on(Core& core) { return velto::till_wenra_on(core); }

till_ops::TillLockView till_lock(Core& core) { return velto::till_lock(core); }

Result<staff::TillPunchView> till_punch(Core& core, std::string pin) { return velto::till_punch(core, pin); }

// The same check close_till_preview uses to choose between full and blanked figures, so the two
// agree for one session.
bool till_figures_visible(Core& core) { return till::can_cash_spot_check(core.session()); }

namespace {

// A report of a till still open is blind to someone without the cash spot check; one shown reads
// its blind-count notes in the reader's language.
Result<till::TillReportView> unless_blind(Core& core, till::TillReportView report) {
  // Whether the till is open is read from the report itself, so the report has to be built before
  // it can be refused.
  if (auto seen = till::blind_report_refusal(core.session(), core.current_locale(), report.is_open); !seen) {
    return fail(seen.error());
  }
  // Rewrites the notes inside this function's own copy of the report, after the refusal check, so
  // a refused report is never translated.
  ledger_ops::notes_in_language(report.reconciliation, core.current_locale());
  return report;
}

}  // namespace

Result<till::TillReportView> till_report(Core& core) {
  auto report = till_report_local(core);
  if (!report) return report;
  // The local report goes out only through this check; returning it directly would show an open
  // till's figures to someone counting blind.
  return unless_blind(core, std::move(*report));
}

Result<till::TillReportView> till_report_for(Core& core, std::string till_id) {
  // Three outcomes: an error, a success holding no report, or a report. The next two lines deal
  // with the first two.
  auto report = ledger_ops::check_till_parity(core.store(), core.event_log(), till_history_ask(core), payment_label(core),
                                              till_id);
  if (!report) return fail(report.error());
  // A till with no report here becomes a validation error on the till field, so callers never have
  // to handle an empty report.
  if (!*report) return fail(VeltoError::validation("till", "this till is not on this device yet"));
  return unless_blind(core, std::move(**report));
}

namespace {

till::TillDrawerReport with_drawer(till::TillReportView report) {
  // Read before the report is moved from below, so the figure does not depend on a moved-from
  // object.
  const std::int64_t cash_sales = report.cash_sales;
  return till::TillDrawerReport{.report = std::move(report), .cash_sales = cash_sales};
}

}  // namespace

Result<till::TillDrawerReport> till_drawer_report(Core& core) {
  // Goes through till_report rather than the local report, so the blind refusal applies to the
  // drawer view too.
  auto report = till_report(core);
  if (!report) return fail(std::move(report.error()));
  return with_drawer(std::move(*report));
}

Result<till::TillDrawerReport> till_drawer_report_for(Core& core, std::string till_id) {
  // Takes the checked route for a named till, so its blind refusal and its missing-till error both
  // come back from here.
  auto report = till_report_for(core, std::move(till_id));
  if (!report) return fail(std::move(report.error()));
  return with_drawer(std::move(*report));
}

Result<std::vector<ledger_ops::OrderRowView>> list_till_order_rows(Core& core) {
  // Builds on list_till_orders, so the ledger request is made there and only the shaping into rows
  // is left.
  auto orders = list_till_orders(core);
  if (!orders) return fail(std::move(orders.error()));
  return ledger_ops::order_rows(std::move(*orders));
}

Result<std::vector<ledger_ops::OrderRowView>> list_order_rows_for_till(Core& core, std::string till_id) {
  // The named till's counterpart of list_till_order_rows, with the ledger request made inside
  // list_orders_for_till.
  auto orders = list_orders_for_till(core, std::move(till_id));
  if (!orders) return fail(std::move(orders.error()));
  return ledger_ops::order_rows(std::move(*orders));
}

Result<SyncedTillReport> till_report_synced(Core& core) { return velto::till_report_synced(core); }

bool till_commands_queued(Core& core, std::string till_id) {
  // An empty id stands for the current till.
  if (till_id.empty()) {
    auto current = till::current_till(core.store());
    // A failed read and no current till both answer false, so false does not prove that the store
    // could be read.
    if (!current || !*current) return false;
    till_id = (*current)->id;
  }
  return till::till_has_queued_commands(core.store(), till_id);
}

till_ops::TillStatsView till_stats(Core&, std::vector<ledger_ops::OrderSummaryView> orders) { return till_ops::till_stats(orders); }

// Unlike till_stats, this one is given the session and locale and can answer with an error instead
// of figures.
Result<till_ops::TillStatsView> till_stats_checked(Core& core, std::vector<ledger_ops::OrderSummaryView> orders) {
  return till_ops::till_stats_checked(core.session(), core.current_locale(), std::move(orders));
}

}  // namespace velto::bridge::api
