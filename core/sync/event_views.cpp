/*
 * Two scans over constant tables turn an event type or a row type into view names. They differ on
 * a miss: an unknown event names no view, while an unknown row type counts as catalog.
 */
#include "core/sync/event_views.h"

#include "core/store/names.h"

namespace velto::sync {

std::vector<std::string_view> views_for_event_type(std::string_view event_type) {
  namespace view = store::view;
  if (event_type == "resync") return {"*"};
  struct Row {
    std::string_view prefix;
    std::vector<std::string_view> views;
  };
  // Built once, by the first call that gets past "resync"; the language makes that initialisation
  // safe between threads. Later calls only read it.
  static const Row kRows[] = {
      {"kitchen.", {view::kitchen}},
      {"ticket.", {view::open_tickets, view::tills}},
      {"delivery.", {view::delivery}},
      {"order.", {view::delivery, view::orders, view::tills}},
      {"till.", {view::tills}},
      {"sync.", {view::sync}},
      {"payment_methods.", {view::payment_methods, view::catalog}},
      {"floor.", {view::floor}},
      {"table.", {view::floor}},
      {"transfer.", {view::floor}},
      {"booking.", {view::floor, view::bookings}},
  };
  for (const Row& row : kRows) {
    // "order.created" begins with "order." and gives delivery, orders and tills. The caller gets
    // its own copy of the list.
    if (event_type.starts_with(row.prefix)) return row.views;
  }
  return {};
}

std::string_view views_for_row_type(std::string_view row_type) {
  namespace view = store::view;
  namespace row = store::row;
  struct Row {
    std::string_view type;
    std::string_view view;
  };
  // Compile-time data, so the returned views do not depend on the argument's lifetime.
  static constexpr Row kRows[] = {
      {row::till, view::tills},
      {row::order, view::orders},
      {row::staff_drink, view::orders},
      {row::refund, view::refunds},
      {row::booking, view::bookings},
      {row::delivery, view::delivery},
      {row::open_ticket, view::open_tickets},
      {row::kitchen_ticket, view::kitchen},
      {row::cash_movement, view::cash_movements},
      {row::floor_table, view::floor},
      {row::floor_section, view::floor},
      {row::table_transfer, view::floor},
      {row::table_occupancy, view::floor},
      {row::payment_method, view::payment_methods},
      {row::payment_availability, view::payment_methods},
  };
  for (const auto& row : kRows) {
    if (row.type == row_type) return row.view;
  }
  // A new row type that belongs to another view needs a row above, or it is reported as catalog.
  return view::catalog;
}

}  // namespace velto::sync
