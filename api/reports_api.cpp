/*
 * Puts the encoded branch id into the path and the two days into the query, then leaves the rest
 * to `rest_call`.
 */
#include "api/reports_api.h"

namespace velto::api {

ApiResult<PosMetricsReport> BranchPosMetrics(const ApiConfiguration& config, std::string_view branch_id,
                                             const CalendarDay& from, const CalendarDay& to, std::stop_token stop) {
  RestRequest request{.path = "/reports/branches/" + urlencode(branch_id) + "/pos-metrics"};
  // `Query` keeps this order, so `from` comes first in the URL.
  request.query.add("from", from.text());
  request.query.add("to", to.text());
  return rest_call<PosMetricsReport>(config, request, std::move(stop));
}

}  // namespace velto::api
