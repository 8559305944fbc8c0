// The reports group of the REST API (frame: api/rest_call.h): BranchPosMetrics, GET
// /reports/branches/{branch id}/pos-metrics?from=YYYY-MM-DD&to=YYYY-MM-DD, the branch's sales
// metrics over a window of days (both days always sent; one day sends it twice).
#pragma once

#include <stop_token>
#include <string_view>

#include "api/configuration.h"
#include "api/models/metrics.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<PosMetricsReport> BranchPosMetrics(const ApiConfiguration& config, std::string_view branch_id,
                                             const CalendarDay& from, const CalendarDay& to,
                                             std::stop_token stop = {});

}  // namespace velto::api
