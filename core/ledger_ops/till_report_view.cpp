/*
 * Builds one view type from two sources, so that a ledger report and a server report can be shown
 * and compared field by field. The ledger path first computes the till's report, then reads the
 * order-number range and the reconciliation lines from the store before it fills the view. The
 * server path works from the response alone and touches no store. Both turn reconciliation lines
 * into views through the same function, which keeps their form equal. Rewording of notes is a
 * separate step that changes finished lines in place.
 */
#include "core/ledger_ops/till_report_view.h"

#include <utility>

#include "base/wide_int.h"
#include "core/ledger/rows.h"
#include "core/ledger_ops/lenient_read.h"
#include "core/store/store.h"
#include "core/text/catalog.h"
#include "core/till/till_commands.h"
#include "rules/text.h"

namespace velto::ledger_ops {

namespace {

using ledger::json_bool;
using ledger::json_int;
using ledger::json_text;

// Used for the server view's times. The ledger record's own times pass as stored, so one instant
// may read 08:00:00Z on one side and 08:00:00+00:00 on the other; compare instants, not texts.
std::string report_time_text(const DateTime& t) { return t.to_rfc3339(UtcStyle::plus_zero); }

// A missing number stays none instead of becoming 0, so "not declared" and "declared 0" remain
// distinct.
template <class T>
std::optional<std::int64_t> widened(const json::Maybe<T>& v) {
  if (!v.has_value()) return std::nullopt;
  return static_cast<std::int64_t>(v.value());
}

// An empty text counts as a value here, unlike in nonempty_text on the ledger side.
std::optional<std::string> maybe_text(const json::Maybe<std::string>& v) {
  if (!v.has_value()) return std::nullopt;
  return v.value();
}

struct OrderRange {
  std::optional<std::int64_t> first;
  std::optional<std::int64_t> last;
  std::optional<std::string> device_code;
};

// The numbers this till's terminals gave their sales: a settled bill's sale, numbered by the
// service and with no device code, is no part of the range.
Result<OrderRange> order_number_range(store::Store& store, std::string_view till_id) {
  // The lock is held until this function returns, so the kv reads made later by reconciliation_of
  // do not run under it. The result owns its values and does not refer to the row.
  auto locked = store.store_lock();
  // An aggregate without GROUP BY gives exactly one row even when no order matches; its columns
  // are then NULL and the three members none. MAX(device_code) compares text: of "A" and "B" it
  // gives "B".
  auto row = locked.conn().query_one<std::optional<std::int64_t>, std::optional<std::int64_t>, std::optional<std::string>>(
      "SELECT MIN(order_number), MAX(order_number), MAX(device_code) FROM ledger_orders"
      " WHERE till_id=?1 AND device_code IS NOT NULL AND device_code<>''",
      till_id);
  if (!row) return fail(sqlite::to_velto_error(row.error()));
  auto& [first, last, device_code] = *row;
  return OrderRange{first, last, std::move(device_code)};
}

// Tries the sources in order of precedence. Text that cannot be read, or a list without lines
// where that is tested, moves on to the next source; a failed kv read ends the search with an
// error, so a database fault does not pass for "no lines".
Result<std::vector<till::ReconciliationLineView>> reconciliation_of(store::Store& store, std::string_view till_id,
                                                                    const json::Value& till,
                                                                    const menu::PaymentLabelResolver& label) {
  if (const json::Value* lines = till.is_object() ? till.find("reconciliation") : nullptr) {
    // A value of another type fails to convert and an empty list is refused, so both
    // "reconciliation":"x" and "reconciliation":[] fall through to the kept close answer.
    if (auto read = json::from_value<std::vector<api::TillReconciliationLine>>(*lines); read && !read->empty())
      return reconciliation_lines_to_views(*read, label);
  }
  auto kept = store.kv_get(std::string(kCloseResultKeyPrefix) + std::string(till_id));
  if (!kept) return fail(std::move(kept.error()));
  if (*kept) {
    // The answer must read as a whole: one with lines but without its till does not parse and is
    // passed over.
    if (auto answer = read_close_till_response(**kept); answer && !answer->reconciliation.empty())
      return reconciliation_lines_to_views(answer->reconciliation, label);
  }
  auto own = store.kv_get(till::close_lines_key(till_id));
  if (!own) return fail(std::move(own.error()));
  if (*own) {
    // No test for emptiness is needed at the last source, since an empty list gives the same
    // result as finding nothing.
    if (auto lines = json::from_json<std::vector<api::TillReconciliationLine>>(**own))
      return reconciliation_lines_to_views(*lines, label);
  }
  return std::vector<till::ReconciliationLineView>{};
}

}  // namespace

std::vector<till::ReconciliationLineView> reconciliation_lines_to_views(
    std::span<const api::TillReconciliationLine> lines, const menu::PaymentLabelResolver& label) {
  std::vector<till::ReconciliationLineView> out;
  out.reserve(lines.size());
  for (const auto& line : lines) {
    // Without a look-up set, the method code itself serves as the label. The texts are copied, so
    // the views do not depend on the source lines.
    out.push_back(till::ReconciliationLineView{
        .method = line.method,
        .label = label ? label(line.method) : line.method,
        .is_cash = line.is_cash,
        .system_total = line.system_total,
        .status = line.status,
        .declared_amount = widened(line.declared_amount),
        .note = maybe_text(line.note),
        .changed_after_close = line.changed_after_close,
    });
  }
  return out;
}

void notes_in_language(std::vector<till::ReconciliationLineView>& lines, std::string_view locale) {
  constexpr std::string_view kBlindNote = "spot.blind_count_note";
  const std::string shown = text::catalog_lookup(locale, kBlindNote);
  for (till::ReconciliationLineView& line : lines) {
    if (!line.note) continue;
    // Trimming serves the comparison only: " Blind count " matches, while a teller's own note
    // keeps its surrounding space.
    const std::string_view note = rules::trim_white_space(*line.note);
    // These are the languages a blind count's note is recognised in. A close written in a further
    // language needs its code added here, or its note stays in that language for every reader.
    for (std::string_view language : {"en", "ar"}) {
      if (note == text::catalog_lookup(language, kBlindNote)) {
        line.note = shown;
        // The assignment above replaces the text that `note` points into, so `note` must not be
        // read again for this line.
        break;
      }
    }
  }
}

json::JsonResult<api::CloseTillResponse> read_close_till_response(std::string_view text) {
  return json::from_json<api::CloseTillResponse>(text);
}

// Both store reads come before the view is filled, so a failure returns the error and no
// half-filled report. The figures come from `report.figures`, which are not recomputed; the record
// supplies the circumstances of the till.
Result<till::TillReportView> till_report_view_from_ledger(store::Store& store, std::string_view till_id,
                                                          const till::LedgerTillReport& report,
                                                          const menu::PaymentLabelResolver& label) {
  auto range = order_number_range(store, till_id);
  if (!range) return fail(std::move(range.error()));
  const json::Value& t = report.till;
  auto reconciliation = reconciliation_of(store, till_id, t, label);
  if (!reconciliation) return fail(std::move(reconciliation.error()));

  const till::TillFigures& f = report.figures;
  till::TillReportView v;
  v.teller_name = text_or(t, "teller_name");
  v.opened_at = text_or(t, "opened_at");
  // An empty text in the record means the till has no closing time.
  v.closed_at = nonempty_text(t, "closed_at");
  v.generated_at = store.clock().now().to_rfc3339(UtcStyle::plus_zero);
  // Only the text "open" counts. A missing status, another type or a word such as "force_closed"
  // gives false.
  v.is_open = json_text(t, "status") == std::optional<std::string_view>("open");
  v.expected_cash = f.expected_cash;
  // A value that is no integer, such as 12.5 or "abc", becomes 0, while the original amount below
  // stays none in the same case.
  v.opening_cash = json_int(t, "opening_cash").value_or(0);
  v.opening_cash_was_edited = json_bool(t, "opening_cash_was_edited").value_or(false);
  v.opening_cash_original = json_int(t, "opening_cash_original");
  v.opening_cash_edit_reason = nonempty_text(t, "opening_cash_edit_reason");
  v.closing_cash_declared = json_int(t, "closing_cash_declared");
  v.total_payments = f.total_payments;
  v.net_payments = f.net_payments;
  v.voided = f.voided_amount;
  v.refunds = f.refunds_issued_amount;
  v.refunds_cash = f.refunds_issued_cash;
  // Widened to 128 bits first and then held to the int64 range, so a very large count cannot wrap
  // to a negative one.
  v.refunds_count = saturate_i64(static_cast<i128>(f.refunds_issued_count));
  v.cash_in_refunded_sales = f.cash_in_refunded_sales;
  v.cash_sales = f.cash_sales;
  v.total_tax = f.total_tax;
  v.total_service_charge = f.total_service_charge;
  v.service_charge_waived_count = f.service_charge_waived_count;
  v.service_charge_waived_amount = f.service_charge_waived_amount;
  v.cash_movements_net = f.cash_movements_net;
  v.cash_in = f.cash_movements_in;
  v.cash_out = f.cash_movements_out;
  for (const auto& p : f.payment_summary) {
    v.payments.push_back(till::TillReportPaymentLine{.method = p.method,
                                                     .is_cash = p.is_cash,
                                                     .count = saturate_i64(static_cast<i128>(p.order_count)),
                                                     .amount = p.total});
  }
  for (const auto& c : report.cash_movements) {
    v.cash_movements.push_back(till::TillReportCashLine{
        .amount = c.amount, .note = c.note, .moved_by_name = c.moved_by_name, .created_at = c.created_at});
  }
  v.from_server = false;
  v.device_code = nonempty_text(t, "device_code");
  // The orders' code is used only when the record has none or an empty one. Moving it out is fine
  // because the two range ends read below are separate members.
  if (!v.device_code) v.device_code = std::move(range->device_code);
  v.order_number_first = range->first;
  v.order_number_last = range->last;
  v.reconciliation = std::move(*reconciliation);
  // These four stay none when the record lacks them, which tells "not recorded" from a count of 0.
  v.old_bills_count = json_int(t, "old_bills_at_close");
  v.open_bills_count = json_int(t, "open_bills_at_close");
  v.held_orders_left_open = json_int(t, "held_orders_left_open");
  v.held_orders_left_open_total_minor = json_int(t, "held_orders_left_open_total");
  v.opened_while_another_open = json_bool(t, "opened_while_another_open").value_or(false);
  // A record without a verification, or with an empty one, reads as "legacy".
  v.verification = nonempty_text(t, "verification").value_or("legacy");
  v.spot_views = report.spot_views;
  return v;
}

// The result has two levels: an error when reading failed, and a value without a view when the
// ledger has no such till. Callers must test both before using the view.
Result<std::optional<till::TillReportView>> ledger_till_report_view(store::Store& store, std::string_view till_id,
                                                                    const menu::PaymentLabelResolver& label) {
  auto report = till::till_report_from_ledger(store, till_id);
  if (!report) return fail(std::move(report.error()));
  if (!*report) return std::optional<till::TillReportView>{};
  auto view = till_report_view_from_ledger(store, till_id, **report, label);
  if (!view) return fail(std::move(view.error()));
  return std::optional<till::TillReportView>(std::move(*view));
}

Result<std::optional<till::TillReportView>> ledger_till_report_view_if_complete(
    store::Store& store, std::string_view till_id, const menu::PaymentLabelResolver& label) {
  // Completeness is asked first, so no figures are computed from a till whose rows are only partly
  // here.
  if (!till::till_is_complete(store, till_id)) return std::optional<till::TillReportView>{};
  return ledger_till_report_view(store, till_id, label);
}

till::TillReportView server_till_report_view(const api::TillReportResponse& report, std::int64_t extra,
                                             const menu::PaymentLabelResolver& label) {
  const api::Till& t = report.till;
  till::TillReportView v;
  v.teller_name = t.teller_name;
  v.opened_at = report_time_text(t.opened_at);
  if (t.closed_at.has_value()) v.closed_at = report_time_text(t.closed_at.value());
  v.generated_at = report_time_text(report.printed_at);
  v.is_open = t.status == api::TillStatus::open;
  // The sum is made in 128 bits and then held to the int64 range. For example, 1300 with an extra
  // of 250 gives 1550.
  v.expected_cash = saturate_i64(static_cast<i128>(report.expected_cash) + extra);
  v.opening_cash = t.opening_cash;
  v.opening_cash_was_edited = t.opening_cash_was_edited;
  v.opening_cash_original = widened(t.opening_cash_original);
  // An empty reason is treated as none, which matches what nonempty_text does for a ledger record.
  if (t.opening_cash_edit_reason.has_value() && !t.opening_cash_edit_reason.value().empty())
    v.opening_cash_edit_reason = t.opening_cash_edit_reason.value();
  v.closing_cash_declared = widened(t.closing_cash_declared);
  v.total_payments = report.total_payments;
  v.net_payments = report.net_payments;
  v.voided = report.voided_amount;
  // Optional figures that the service left out become 0, so the view cannot tell them from a true
  // zero.
  v.refunds = report.refunds_issued_amount.value_or(0);
  v.refunds_cash = report.refunds_issued_cash.value_or(0);
  v.refunds_count = report.refunds_issued_count.value_or(0);
  // Must be set before cash_sales, which takes it from the view, where absence is already 0.
  v.cash_in_refunded_sales = report.cash_in_refunded_sales.value_or(0);
  // The sales' cash as the service counts it: its cash methods' takings (of the sales not
  // refunded), the cash of the refunded sales and the cash tips.
  i128 cash_sales = i128{report.cash_tips} + v.cash_in_refunded_sales;
  // Lines of other methods are left out: cash 1500 and card 400 with no tips or refunded cash give
  // 1500. The total is held to the int64 range once, after the loop, so partial sums lose nothing.
  for (const auto& p : report.payment_summary)
    if (p.is_cash) cash_sales += p.total;
  v.cash_sales = saturate_i64(cash_sales);
  v.total_tax = report.total_tax.value_or(0);
  v.total_service_charge = report.total_service_charge.value_or(0);
  v.service_charge_waived_count = report.service_charge_waived_count.value_or(0);
  v.service_charge_waived_amount = report.service_charge_waived_amount.value_or(0);
  v.cash_movements_net = report.cash_movements_net;
  v.cash_in = report.cash_movements_in;
  v.cash_out = report.cash_movements_out;
  for (const auto& p : report.payment_summary) {
    v.payments.push_back(
        till::TillReportPaymentLine{.method = p.payment_method, .is_cash = p.is_cash, .count = p.order_count, .amount = p.total});
  }
  for (const auto& c : report.cash_movements) {
    v.cash_movements.push_back(till::TillReportCashLine{
        .amount = c.amount, .note = c.note, .moved_by_name = c.moved_by_name, .created_at = report_time_text(c.created_at)});
  }
  v.from_server = true;
  v.device_code = maybe_text(t.device_code);
  // The range's device code stands in only when the till itself carries none.
  if (!v.device_code) v.device_code = maybe_text(report.order_number_range.device_code);
  v.order_number_first = widened(report.order_number_range.first);
  v.order_number_last = widened(report.order_number_range.last);
  v.reconciliation = reconciliation_lines_to_views(report.reconciliation, label);
  v.old_bills_count = widened(report.old_bills_at_close);
  v.open_bills_count = widened(report.open_bills_at_close);
  v.held_orders_left_open = widened(report.held_orders_left_open);
  v.held_orders_left_open_total_minor = widened(report.held_orders_left_open_total);
  v.opened_while_another_open = t.opened_while_another_open;
  // The enum's numeric value is the index, so the words must stand in the same order as the enum's
  // members.
  v.verification = std::string(json::EnumWords<api::TillVerification>::words[static_cast<std::size_t>(t.verification)]);
  // A report without this list leaves the view's list empty. Lines from the service are marked not
  // pending, whereas the ledger path takes its lines ready-made from the ledger report.
  if (report.spot_views) {
    for (const auto& s : *report.spot_views) {
      v.spot_views.push_back(till::SpotViewLineView{.id = s.id.to_string(),
                                                    .viewed_by_name = s.viewed_by_name,
                                                    .approved_by_name = maybe_text(s.approved_by_name),
                                                    .viewed_at = report_time_text(s.viewed_at),
                                                    .printed = s.printed,
                                                    .pending = false});
    }
  }
  return v;
}

}  // namespace velto::ledger_ops
