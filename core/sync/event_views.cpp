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

std::string_view views_for_row_type(std::string_view row_type) {
  namespace view = store::view;
  struct Row {
    std::string_view type;
    std::string_view view;
  };
  static constexpr Row kRows[] = {
      {"till", view::tills},
      {"order", view::orders},
      {"staff_drink", view::orders},
      {"refund", view::refunds},
      {"booking", "bookings"},
      {"delivery", "delivery"},
      {"open_ticket", view::open_tickets},
      {"kitchen_ticket", view::kitchen},
      {"cash_movement", view::cash_movements},
      {"floor_table", view::floor},
      {"floor_section", view::floor},
      {"table_transfer", view::floor},
      {"table_occupancy", view::floor},
      {"payment_method", view::payment_methods},
      {"payment_availability", view::payment_methods},
  };
  for (const auto& row : kRows) {
    if (row.type == row_type) return row.view;
  }
  return view::catalog;
}

}  // namespace velto::sync
