/*
 * Replaces the three lists of a SalesFigures with the rows of the server's report and leaves its
 * totals alone, so a caller may set those before or after.
 */
#include "core/metrics/server_figures.h"

namespace velto::metrics {

void put_server_lists(SalesFigures& figures, std::span<const api::PosMetricsTender> tenders,
                      std::span<const api::PosMetricsItem> top_items, std::span<const api::PosMetricsHour> hourly) {
  figures.tenders.clear();
  for (const auto& t : tenders) figures.tenders.push_back({t.method, t.amount, t.order_count});
  figures.top_items.clear();
  for (const auto& i : top_items) {
    std::optional<std::string> id;
    if (i.item_id.has_value()) id = i.item_id.value().to_string();
    figures.top_items.push_back({i.item_name, std::move(id), i.quantity, i.revenue});
  }
  figures.hourly = {};
  for (const auto& h : hourly) {
    // Tested before the cast: as a size_t, -1 would index far beyond the 24 buckets.
    if (h.hour < 0 || h.hour > 23) continue;
    // The server sends one row an hour; should it repeat one, the later row stands.
    figures.hourly[static_cast<std::size_t>(h.hour)] = HourFigure{h.order_count, h.net_sales};
  }
}

}  // namespace velto::metrics
