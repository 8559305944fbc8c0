#include "core/sync/event_views.h"

#include "core/store/names.h"

namespace velto::sync {

std::vector<std::string_view> views_for_event_type(std::string_view event_type) {
  namespace view = store::view;
  const std::string_view area = event_type.substr(0, event_type.find('.'));
  if (area == "order") return {view::orders};
  if (area == "ticket") return {view::open_tickets, view::floor, view::kitchen};
  if (area == "kitchen") return {view::kitchen};
  if (area == "floor" || area == "table") return {view::floor};
  if (area == "till") return {view::tills};
  if (area == "refund") return {view::refunds, view::orders};
  if (area == "cash") return {view::cash_movements};
  return {};
}

}  // namespace velto::sync
