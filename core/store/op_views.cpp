/*
 * Keeps one constant table, kOpViews, and reads it in both directions: views_for_op_type goes from
 * a command's type to the views to read again, op_types_changing from views back to the types.
 * "outbox" has no place in the table because every command changes it; the first function puts it
 * in front and the second answers it with no list. A command type added as a row is picked up by
 * both directions.
 */
#include "core/store/op_views.h"

#include <algorithm>
#include <array>

#include "core/store/names.h"

namespace velto::store {

namespace {

struct OpViews {
  std::string_view op_type;
  // Seven is the length of the longest row, lan_mirror, which fills the array and so has no empty
  // name at its end; there the loops stop at the array's end instead.
  std::array<std::string_view, 7> views;  // after view::outbox; empty names end the list
};

constexpr std::array kOpViews = {
    OpViews{op::open_till, {view::tills}},
    OpViews{op::close_till, {view::tills}},
    OpViews{op::open_shift, {view::tills}},
    OpViews{op::close_shift, {view::tills}},
    OpViews{op::spot_report_view, {view::tills}},
    OpViews{op::create_order, {view::orders, view::tills}},
    OpViews{op::void_order, {view::orders, view::tills}},
    OpViews{op::refund_order, {view::refunds, view::orders, view::tills}},
    OpViews{op::cash_movement, {view::cash_movements, view::tills}},
    OpViews{op::record_staff_drink, {view::orders}},
    OpViews{op::settle_open_ticket, {view::open_tickets, view::orders, view::tills, view::floor}},
    OpViews{op::create_customer, {}},
    OpViews{op::attach_customer, {view::orders}},
    OpViews{op::set_ticket_customer, {view::open_tickets}},
    OpViews{op::open_ticket, {view::open_tickets, view::floor, view::kitchen}},
    OpViews{op::ticket_add_round, {view::open_tickets, view::floor, view::kitchen}},
    OpViews{op::void_ticket, {view::open_tickets, view::floor, view::kitchen}},
    OpViews{op::void_ticket_line, {view::open_tickets, view::floor, view::kitchen}},
    OpViews{op::hold_table, {view::floor}},
    OpViews{op::release_table, {view::floor}},
    OpViews{op::clear_table, {view::floor}},
    OpViews{op::swap_tables, {view::floor}},
    OpViews{op::seat_booking, {view::bookings, view::floor}},
    OpViews{op::no_show_booking, {view::bookings, view::floor}},
    OpViews{op::create_table_transfer, {view::floor}},
    OpViews{op::cancel_table_transfer, {view::floor}},
    OpViews{op::fulfill_table_transfer, {view::floor}},
    OpViews{op::bump_kitchen, {view::kitchen}},
    OpViews{op::unbump_kitchen, {view::kitchen}},
    // A command mirrored from a peer may be any of the branch's: every list it can change.
    OpViews{op::lan_mirror,
            {view::open_tickets, view::kitchen, view::floor, view::orders, view::tills, view::cash_movements,
             view::refunds}},
};

}  // namespace

std::vector<std::string> views_for_op_type(std::string_view op_type) {
  std::vector<std::string> out{std::string(view::outbox)};
  for (const auto& entry : kOpViews) {
    if (entry.op_type != op_type) continue;
    for (auto v : entry.views) {
      if (v.empty()) break;
      out.emplace_back(v);
    }
    // Each type has one row, so the search can stop at its first match.
    break;
  }
  return out;
}

std::optional<std::vector<std::string_view>> op_types_changing(std::span<const std::string_view> views) {
  const auto named = [&](std::string_view v) { return std::find(views.begin(), views.end(), v) != views.end(); };
  if (named(view::outbox)) return std::nullopt;
  std::vector<std::string_view> out;
  for (const auto& entry : kOpViews) {
    for (auto v : entry.views) {
      if (v.empty()) break;
      if (named(v)) {
        // One matching view is enough: for orders and tills together, create_order is listed once,
        // not twice.
        out.push_back(entry.op_type);
        break;
      }
    }
  }
  // An empty list is not the same as none: a view that no row names, such as "menu", gives the
  // empty list, while none stands for every type.
  return out;
}

}  // namespace velto::store
