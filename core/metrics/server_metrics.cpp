/*
 * Builds the callable that asks the cloud service for a branch's report over a range of days and
 * turns the reply into SalesFigures. Each call reads the API configuration anew, so a change made
 * after the callable was built still takes effect, and then makes the request under the time
 * limit. An error goes back to the caller as it came.
 */
#include "core/metrics/server_metrics.h"

#include <utility>

#include "api/reports_api.h"
#include "core/metrics/server_figures.h"
#include "core/net/net_state.h"
#include "core/print/time_format.h"

namespace velto::metrics {
namespace {

api::CalendarDay calendar_day(const rules::LocalDate& d) { return {d.year, d.month, d.day}; }

SalesFigures figures_of(const api::PosMetricsReport& report) {
  SalesFigures f;
  f.net_sales = report.net_sales;
  f.gross_sales = report.gross_sales;
  f.refunded_amount = report.refunded_amount;
  f.order_count = report.order_count;
  f.average_ticket = report.average_ticket;
  f.voided_count = report.voided_count;
  f.voided_amount = report.voided_amount;
  f.refunded_orders_count = report.refunded_orders_count;
  f.refunds_issued_count = report.refunds_issued_count;
  f.refunds_issued_amount = report.refunds_issued_amount;
  put_server_lists(f, report.tenders, report.top_items, report.hourly);
  return f;
}

}  // namespace

FetchServerMetrics server_metrics_fetch(store::Store& store, const net::NetState& net,
                                        std::chrono::milliseconds limit) {
  return [&store, &net, limit](std::string_view branch_id, const rules::LocalDate& first,
                               const rules::LocalDate& last) -> Result<ServerMetrics> {
    const api::ApiConfiguration config = net.api_configuration();
    auto report = net::bounded_server_call(
        [&](std::stop_token stop) {
          return api::BranchPosMetrics(config, branch_id, calendar_day(first), calendar_day(last), std::move(stop));
        },
        limit);
    if (!report) return fail(std::move(report.error()));
    // Reached only with a report in hand, so a late or failed fetch leaves the stored branch zone
    // as it was.
    print::save_branch_tz(store, report->timezone);
    return ServerMetrics{figures_of(*report), report->timezone};
  };
}

}  // namespace velto::metrics
