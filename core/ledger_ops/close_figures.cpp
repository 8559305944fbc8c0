/*
 * Builds the close-till preview from what this terminal holds. till_close_figures finds the open
 * till, asks for its history, computes one ledger report, and derives from that report both the
 * method figures and the check of the cached server report. The counts of other open tills and the
 * open-bills notice then decide the last-till warning. blind_close_preview works on a finished
 * preview, so it has to run after the figures are built.
 */
#include "core/ledger_ops/close_figures.h"

#include <utility>

#include "base/wide_int.h"
#include "core/ledger/rows.h"
#include "core/ledger_ops/floor_layout.h"
#include "core/ledger_ops/lenient_read.h"
#include "core/ledger_ops/till_report_cache.h"
#include "core/session/branch_settings.h"
#include "core/store/names.h"
#include "core/store/store.h"
#include "core/store/sync_rows.h"
#include "core/tables/open_tickets.h"
#include "core/till/open_bills_notice.h"

namespace velto::ledger_ops {

namespace {

constexpr std::string_view kNotOnThisDevice = "this till is not on this device yet";

}  // namespace

// Copies the report's lines in their order. Without a resolver the method code itself serves as
// label, and the order count is saturated into 64 bits instead of wrapping.
CloseMethodFigures close_method_figures_of(const till::LedgerTillReport& report,
                                           const menu::PaymentLabelResolver& label) {
  CloseMethodFigures out;
  out.expected_cash = report.figures.expected_cash;
  out.nothing_pending = report.open_op_count == 0 && report.unconfirmed_count == 0;
  for (const auto& line : report.figures.method_lines) {
    out.methods.push_back(CloseTillMethodView{.payment_method_id = line.method,
                                              .label = label ? label(line.method) : line.method,
                                              .is_cash = line.is_cash,
                                              .system_total = line.system_total,
                                              .order_count = saturate_i64(static_cast<i128>(line.order_count))});
  }
  return out;
}

// Has three outcomes: an error when the report could not be read, a successful empty optional when
// the ledger lacks the till, and the figures otherwise. Callers must test both layers before using
// the value.
Result<std::optional<CloseMethodFigures>> close_method_figures(store::Store& store, std::string_view till_id,
                                                              const menu::PaymentLabelResolver& label) {
  auto report = till::till_report_from_ledger(store, till_id);
  if (!report) return fail(std::move(report.error()));
  if (!*report) return std::optional<CloseMethodFigures>{};
  return std::optional<CloseMethodFigures>(close_method_figures_of(**report, label));
}

Result<std::int64_t> count_other_open_tills(store::Store& store, std::string_view branch_id, std::string_view till_id) {
  auto locked = store.store_lock();
  // The till being closed is excluded by id, so 0 means that the ledger knows no other open till
  // in this branch.
  return sqlite::to_result(locked.conn().query_one<std::int64_t>(
      "SELECT COUNT(*) FROM ledger_tills WHERE branch_id=?1 AND status='open' AND id<>?2", branch_id, till_id));
}

std::optional<api::OpenBillsNotice> open_bills_at_close(store::Store& store, std::span<const till::OpenBill> bills,
                                                        std::string_view branch_id, std::int64_t seated_tables,
                                                        const DateTime& now) {
  return till::build_open_bills_notice(bills, seated_tables, session::old_bill_hours(store, branch_id), std::nullopt,
                                       now);
}

// Unlike open_bills_at_close, this looks up the seated tables itself and converts the notice to
// its view form. The early return spares the floor reads when there is no bill.
std::optional<till::OpenBillsNoticeView> open_bills_notice(store::Store& store, std::span<const till::OpenBill> bills,
                                                           std::string_view branch_id, std::string_view lan_device_id,
                                                           const DateTime& now_with_skew) {
  if (bills.empty()) return std::nullopt;
  std::int64_t seated = 0;
  // A floor that cannot be read leaves seated at 0 instead of failing the notice.
  if (auto layout = floor_layout_view(store, lan_device_id)) seated = seated_table_count(*layout);
  auto notice = till::build_open_bills_notice(bills, seated, session::old_bill_hours(store, branch_id), std::nullopt,
                                              now_with_skew);
  if (!notice) return std::nullopt;
  return till::open_bills_notice_view(*notice);
}

Result<CloseTillPreviewView> till_close_figures(const CloseFiguresContext& cx) {
  auto current = till::current_till(cx.store);
  if (!current) return fail(std::move(current.error()));
  if (!*current || !(*current)->is_open) return fail(VeltoError::validation("till", "no open till"));
  // This reference points into `current`, which must stay alive and unmoved until view.till is
  // copied from it at the end.
  const till::TillView& t = **current;

  // Asked for before the report is computed, yet the report uses whatever the ledger holds at that
  // moment, so an incomplete till still gets a preview.
  ensure_till_ledger(cx.store, cx.ask, t.id);

  auto report = till::till_report_from_ledger(cx.store, t.id);
  if (!report) return fail(std::move(report.error()));
  if (!*report) return fail(VeltoError::validation("till", std::string(kNotOnThisDevice)));
  CloseMethodFigures figures = close_method_figures_of(**report, cx.label);

  // Peers may announce this same till, so it is skipped: for T1, a list of T1 and T7 counts 1, and
  // a list of just T1 counts 0.
  std::int64_t lan_others = 0;
  if (cx.lan_open_tills) {
    for (const std::string& id : cx.lan_open_tills())
      if (id != t.id) ++lan_others;
  }
  auto ledger_others = count_other_open_tills(cx.store, t.branch_id, t.id);
  if (!ledger_others) return fail(std::move(ledger_others.error()));

  std::int64_t seated = 0;
  if (auto layout = floor_layout_view(cx.store, cx.lan_device_id)) seated = seated_table_count(*layout);
  const std::vector<till::OpenBill> open = cx.open_bills ? cx.open_bills() : std::vector<till::OpenBill>{};
  const auto bills = open_bills_at_close(cx.store, open, t.branch_id, seated, cx.store.clock().now());
  // No notice becomes three zeros, which keeps the warning condition below free of optional
  // checks.
  const LastTillWarningView open_now{.open_bills_count = bills ? bills->open_bills_count : 0,
                                     .open_bills_amount = bills ? bills->open_bills_amount : 0,
                                     .seated_tables_count = bills ? bills->seated_tables_count : 0};

  bool server_current = false;
  // The cached report is consulted only for a complete till with nothing pending. It is compared
  // with the report already computed above, so both judge the same figures, and a failed
  // comparison leaves the flag false.
  if (till::till_is_complete(cx.store, t.id) && figures.nothing_pending) {
    auto cached = current_till_report_given(cx.store, t.id, *report);
    server_current = cached && *cached;
  }

  CloseTillPreviewView view;
  view.till = t;
  view.expected_cash = figures.expected_cash;
  view.methods = std::move(figures.methods);
  // A till known both to the LAN and to the ledger is counted twice here. That does not change the
  // outcome, since the sum is only compared with 0.
  if (lan_others + *ledger_others == 0 && (open_now.open_bills_count > 0 || open_now.seated_tables_count > 0))
    view.last_till_warning = open_now;
  view.server_report_current = server_current;
  view.from_server = false;
  return view;
}

// Takes the preview by value and blanks that copy, so a caller who passes an lvalue keeps the full
// figures. Ids, labels, is_cash and server_report_current pass through.
CloseTillPreviewView blind_close_preview(CloseTillPreviewView view) {
  view.blind = true;
  view.expected_cash = 0;
  for (CloseTillMethodView& method : view.methods) {
    method.system_total = 0;
    method.order_count = 0;
  }
  if (view.last_till_warning) view.last_till_warning->open_bills_amount = 0;
  return view;
}

}  // namespace velto::ledger_ops
