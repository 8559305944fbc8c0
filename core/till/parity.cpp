/*
 * Corrects a cached till report with the commands still queued on this terminal, and records where
 * two reports disagree. with_queued_cash reads the outbox and the payment methods,
 * pending_till_cash sums what the queued commands add, and apply_pending_cash lays that sum over
 * the report. Separately, report_till_divergence has diff_report_figures compare two figure maps
 * and passes the lines to report_parity_divergence for logging. Money sums run in 128 bits and are
 * clamped to int64 when stored.
 */
#include "core/till/parity.h"

#include "api/models/queued_commands.h"
#include "base/wide_int.h"
#include "core/menu/payment_methods.h"
#include "core/obs/event_log.h"
#include "core/obs/report.h"
#include "core/session/session.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"

namespace velto::till {
namespace {

// The cash a queued sale brings into the drawer; none when its payload does not read.
std::optional<i128> queued_sale_cash(const store::OutboxEntry& item,
                                     std::span<const menu::CachedPaymentMethod> methods) {
  auto command = api::decode_create_order_payload(item.payload);
  if (!command) return std::nullopt;
  const api::CreateOrderRequest& request = command->request;
  const auto is_cash = [&](std::string_view code) { return menu::method_is_cash(methods, code); };

  i128 cash = 0;
  const auto& splits = request.payment_splits;
  // Non-empty splits replace the total: 3000 paid as 1000 in cash and 2000 by card gives 1000. An
  // empty list falls through to the sale's own method and total, and a missing total adds nothing.
  if (splits.has_value() && !splits.value().empty()) {
    for (const api::PaymentSplitInput& s : splits.value()) {
      if (is_cash(s.method)) cash += s.amount;
    }
  } else if (is_cash(request.payment_method) && request.total_amount.has_value()) {
    cash += request.total_amount.value();
  }
  // The tip is added on top of the splits or the total, so a cash sale of 3000 with a tip of 500
  // brings 3500. Without a method of its own the tip follows the sale's.
  if (request.tip_amount.has_value() && request.tip_amount.value() > 0) {
    const std::string& tip_method =
        request.tip_payment_method.has_value() ? request.tip_payment_method.value() : request.payment_method;
    if (is_cash(tip_method)) cash += request.tip_amount.value();
  }
  return cash;
}

}  // namespace

std::vector<std::string> diff_report_figures(std::string_view label, const FigureMap& server, const FigureMap& local) {
  std::vector<std::string> lines;
  const std::string head = std::string(label) + ": ";
  for (const auto& [name, text] : server) {
    const auto it = local.find(name);
    if (it == local.end()) {
      lines.push_back(head + name + " only on the server");
    } else if (it->second != text) {
      lines.push_back(head + name + " server " + text + " local " + it->second);
    }
  }
  for (const auto& [name, text] : local) {
    if (!server.contains(name)) lines.push_back(head + name + " only on this device");
  }
  // Names the server lacks come last, so they are the first to be cut.
  if (lines.size() > kMaxDivergenceLines) lines.resize(kMaxDivergenceLines);
  return lines;
}

void report_parity_divergence(obs::EventLogRing& log, std::string_view kind, std::span<const std::string> lines) {
  if (lines.empty()) return;
  for (const std::string& line : lines) {
    log.append("warn", "divergence [" + std::string(kind) + "] " + line);
  }
  // The number is that of the lines handed in; after the cut in diff_report_figures, 25
  // differences are reported as 20.
  obs::report_background_error("parity.divergence", obs::ReportLevel::warning,
                               std::string(kind) + ": " + std::to_string(lines.size()) + " divergence(s)");
}

PendingTillCash pending_till_cash(std::span<const store::OutboxEntry> open_items, std::string_view till_id,
                                  std::span<const menu::CachedPaymentMethod> methods, std::string_view teller_name) {
  i128 cash = 0;
  i128 sales = 0;
  i128 refunds = 0;
  i128 refunds_cash = 0;
  std::int64_t refunds_count = 0;
  PendingTillCash out;
  for (const store::OutboxEntry& item : open_items) {
    if (item.till_id != till_id) continue;
    if (item.status != "pending" && item.status != "dead") continue;
    if (item.op_type == store::op::create_order) {
      if (auto c = queued_sale_cash(item, methods)) {
        cash += *c;
        sales += *c;
      }
    } else if (item.op_type == store::op::cash_movement) {
      if (auto m = api::decode_cash_movement_payload(item.payload)) {
        // Not const, because the note is moved out of the decoded command into the line.
        api::CashMovementRequest& movement = m->request;
        cash += movement.amount;
        out.lines.push_back(
            TillReportCashLine{movement.amount, std::move(movement.note), std::string(teller_name), item.event_at});
      }
    } else if (item.op_type == store::op::refund_order) {
      if (auto r = api::decode_approved_payload(item.payload)) {
        const api::CreateRefundRequest& refund = r->request;
        refunds += refund.amount;
        ++refunds_count;
        if (menu::method_is_cash(methods, refund.method)) {
          refunds_cash += refund.amount;
          // Taken off the cash but not off the sales: a cash sale of 4000 and a cash refund of
          // 1000 leave cash 3000 and sales_cash 4000.
          cash -= refund.amount;
        }
      }
    }
  }
  out.cash = saturate_i64(cash);
  out.sales_cash = saturate_i64(sales);
  out.refunds = saturate_i64(refunds);
  out.refunds_cash = saturate_i64(refunds_cash);
  out.refunds_count = refunds_count;
  return out;
}

void apply_pending_cash(TillReportView& view, const PendingTillCash& pending) {
  // pending.cash is already net of the cash refunds, so they are not subtracted here again.
  // Figures are added to what the view holds, so applying the same pending cash twice counts it
  // twice.
  view.expected_cash = saturate_i64(i128{view.expected_cash} + pending.cash);
  view.cash_sales = saturate_i64(i128{view.cash_sales} + pending.sales_cash);
  view.refunds = saturate_i64(i128{view.refunds} + pending.refunds);
  view.refunds_cash = saturate_i64(i128{view.refunds_cash} + pending.refunds_cash);
  view.refunds_count = saturate_i64(i128{view.refunds_count} + pending.refunds_count);
  view.from_server = false;
  if (pending.lines.empty()) return;
  view.cash_movements.insert(view.cash_movements.end(), pending.lines.begin(), pending.lines.end());
  i128 in = 0;
  i128 out = 0;
  // Runs over the report's own lines as well as the appended ones; a line of zero adds to neither
  // side.
  for (const TillReportCashLine& line : view.cash_movements) {
    if (line.amount > 0) in += line.amount;
    if (line.amount < 0) out -= line.amount;
  }
  view.cash_in = saturate_i64(in);
  view.cash_out = saturate_i64(out);
  view.cash_movements_net = saturate_i64(in - out);
}

void report_till_divergence(obs::EventLogRing& log, std::string_view till_id, const FigureMap& server,
                            const FigureMap& local) {
  const auto lines = diff_report_figures("till " + std::string(till_id) + " server vs local", server, local);
  report_parity_divergence(log, kParityKindMoney, lines);
}

Result<TillReportView> with_queued_cash(store::Store& store, const session::SessionSlot& session_slot,
                                        std::string_view till_id, TillReportView cached) {
  const std::vector<menu::CachedPaymentMethod> methods = menu::cached_payment_methods(store);
  auto items = store::outbox_list_open_for_till(store, till_id);
  if (!items) return fail(std::move(items.error()));
  const auto session = session_slot.snapshot();
  const PendingTillCash pending =
      pending_till_cash(*items, till_id, methods, session ? std::string_view(session->display_name) : "");

  // A zero cash sum alone does not mean an empty queue: a card refund moves no cash, and movements
  // of 500 and -500 cancel out, yet both must show. Offline or signed out, the correction runs
  // even with nothing queued, which clears from_server.
  if (pending.cash == 0 && pending.lines.empty() && pending.refunds_count == 0 && session && session->online) return cached;
  apply_pending_cash(cached, pending);
  return cached;
}

}  // namespace velto::till
