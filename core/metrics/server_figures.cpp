#include "core/metrics/server_figures.h"

#include "base/wide_int.h"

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
    if (h.hour < 0 || h.hour > 23) continue;
    HourFigure& bucket = figures.hourly[static_cast<std::size_t>(h.hour)];
    bucket.order_count = saturate_i64(i128{bucket.order_count} + h.order_count);
    bucket.net = saturate_i64(i128{bucket.net} + h.net_sales);
  }
}

}  // namespace velto::metrics
