// The lists of the server's POS metrics report as figures, so that the server's numbers reach the
// UI through the same view builder as the device's.
//
// Tenders and items keep the report's order (the server has sorted and cut them); an item's id
// becomes its lower-case text (none when absent or null) and its revenue its line total. Hours
// land in their bucket, a repeated hour replacing the earlier row; an hour outside 0..23 is
// dropped. Pure.
#pragma once

#include <span>

#include "api/models/metrics.h"
#include "core/metrics/sales_figures.h"

namespace velto::metrics {

void put_server_lists(SalesFigures& figures, std::span<const api::PosMetricsTender> tenders,
                      std::span<const api::PosMetricsItem> top_items, std::span<const api::PosMetricsHour> hourly);

}  // namespace velto::metrics
