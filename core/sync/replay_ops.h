// The words a queued command goes under on "/sync/replay" (build_replay_body, replay_body.h): every
// operation the service must take from this terminal. A queued type that goes under another word
// ("bump_kitchen", "open_ticket", ...) is listed by that word; a peer's mirrored command goes under
// its own word, one of these. The held orders' commands stay on the LAN and are not here.
#pragma once

#include <array>
#include <string_view>

#include "core/store/names.h"

namespace velto::sync {

inline constexpr std::array<std::string_view, 29> kReplayedOps = {
    store::op::open_till,
    store::op::close_till,
    store::op::create_order,
    store::op::void_order,
    store::op::refund_order,
    store::op::cash_movement,
    store::op::spot_report_view,
    store::op::record_waste,
    store::op::record_staff_drink,
    store::op::award_loyalty_points,
    store::op::create_customer,
    store::op::attach_customer,
    store::op::set_ticket_customer,
    store::op::fire_open_ticket,
    store::op::add_ticket_round,
    store::op::void_ticket_line,
    store::op::void_open_ticket,
    store::op::settle_open_ticket,
    store::op::bump_kitchen_item,
    store::op::unbump_kitchen_item,
    store::op::hold_table,
    store::op::release_table,
    store::op::clear_table,
    store::op::swap_tables,
    store::op::create_table_transfer,
    store::op::cancel_table_transfer,
    store::op::fulfill_table_transfer,
    store::op::seat_booking,
    store::op::no_show_booking,
};

}  // namespace velto::sync
