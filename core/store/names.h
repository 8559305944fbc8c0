// The words many areas share: the names of the views a change notice names (what the UI reads
// again), the types of synced rows (sync_rows.type, the ledger's type words) and the operation
// types of queued commands (the outbox's op_type). One home, so that a name is spelled once.
#pragma once

#include <string_view>

namespace velto::store::view {

inline constexpr std::string_view outbox = "outbox";
inline constexpr std::string_view tills = "tills";
inline constexpr std::string_view orders = "orders";
inline constexpr std::string_view refunds = "refunds";
inline constexpr std::string_view cash_movements = "cash_movements";
inline constexpr std::string_view open_tickets = "open_tickets";
inline constexpr std::string_view floor = "floor";
inline constexpr std::string_view kitchen = "kitchen";
inline constexpr std::string_view bookings = "bookings";
inline constexpr std::string_view sync = "sync";
inline constexpr std::string_view catalog = "catalog";
// A display locale's menu was built and stored: its quick reads now answer from it.
inline constexpr std::string_view menu = "menu";
inline constexpr std::string_view payment_methods = "payment_methods";
inline constexpr std::string_view delivery = "delivery";

}  // namespace velto::store::view

namespace velto::store::row {

// The ledger's rows (the ledger tables), and the staff drink kept beside a sale.
inline constexpr std::string_view till = "till";
inline constexpr std::string_view order = "order";
inline constexpr std::string_view refund = "refund";
inline constexpr std::string_view cash_movement = "cash_movement";
inline constexpr std::string_view staff_drink = "staff_drink";
// The rows of the branch kept as they were pulled (sync_rows).
inline constexpr std::string_view bundle = "bundle";
inline constexpr std::string_view device = "device";
inline constexpr std::string_view teller = "teller";
inline constexpr std::string_view category = "category";
inline constexpr std::string_view menu_item = "menu_item";
inline constexpr std::string_view addon_item = "addon_item";
inline constexpr std::string_view deal_rule = "deal_rule";
inline constexpr std::string_view ingredient = "ingredient";
inline constexpr std::string_view discount = "discount";
inline constexpr std::string_view payment_method = "payment_method";
inline constexpr std::string_view payment_availability = "payment_availability";
inline constexpr std::string_view branch_settings = "branch_settings";
inline constexpr std::string_view customer = "customer";
inline constexpr std::string_view delivery = "delivery";
inline constexpr std::string_view booking = "booking";
inline constexpr std::string_view floor_section = "floor_section";
inline constexpr std::string_view floor_table = "floor_table";
inline constexpr std::string_view table_occupancy = "table_occupancy";
inline constexpr std::string_view table_transfer = "table_transfer";
inline constexpr std::string_view open_ticket = "open_ticket";
inline constexpr std::string_view kitchen_ticket = "kitchen_ticket";

}  // namespace velto::store::row

namespace velto::store::op {

inline constexpr std::string_view open_till = "open_till";
inline constexpr std::string_view close_till = "close_till";
// The words of older builds, before tills replaced shifts; still read from older stores.
inline constexpr std::string_view open_shift = "open_shift";
inline constexpr std::string_view close_shift = "close_shift";
inline constexpr std::string_view create_order = "create_order";
inline constexpr std::string_view void_order = "void_order";
inline constexpr std::string_view refund_order = "refund_order";
inline constexpr std::string_view cash_movement = "cash_movement";
inline constexpr std::string_view record_staff_drink = "record_staff_drink";
inline constexpr std::string_view settle_open_ticket = "settle_open_ticket";
inline constexpr std::string_view create_customer = "create_customer";
inline constexpr std::string_view attach_customer = "attach_customer";
inline constexpr std::string_view award_loyalty_points = "award_loyalty_points";
inline constexpr std::string_view set_ticket_customer = "set_ticket_customer";
inline constexpr std::string_view open_ticket = "open_ticket";
inline constexpr std::string_view ticket_add_round = "ticket_add_round";
inline constexpr std::string_view void_ticket = "void_ticket";
inline constexpr std::string_view void_ticket_line = "void_ticket_line";
inline constexpr std::string_view park_held_order = "park_held_order";
inline constexpr std::string_view claim_held_order = "claim_held_order";
inline constexpr std::string_view release_held_order = "release_held_order";
inline constexpr std::string_view discard_held_order = "discard_held_order";
inline constexpr std::string_view complete_held_order = "complete_held_order";
// Floor commands: a table held for a parked order, or released (bussed or not) when it leaves.
inline constexpr std::string_view hold_table = "hold_table";
inline constexpr std::string_view release_table = "release_table";
inline constexpr std::string_view clear_table = "clear_table";
inline constexpr std::string_view swap_tables = "swap_tables";
inline constexpr std::string_view seat_booking = "seat_booking";
inline constexpr std::string_view no_show_booking = "no_show_booking";
inline constexpr std::string_view create_table_transfer = "create_table_transfer";
inline constexpr std::string_view cancel_table_transfer = "cancel_table_transfer";
inline constexpr std::string_view fulfill_table_transfer = "fulfill_table_transfer";
inline constexpr std::string_view bump_kitchen = "bump_kitchen";
inline constexpr std::string_view unbump_kitchen = "unbump_kitchen";
inline constexpr std::string_view record_waste = "record_waste";
inline constexpr std::string_view spot_report_view = "spot_report_view";
// The words a command goes under on the wire ("/sync/replay" and the LAN) where they differ from
// the queued type: a kitchen toggle, a fired ticket and its further rounds, a voided bill.
inline constexpr std::string_view bump_kitchen_item = "bump_kitchen_item";
inline constexpr std::string_view unbump_kitchen_item = "unbump_kitchen_item";
inline constexpr std::string_view fire_open_ticket = "fire_open_ticket";
inline constexpr std::string_view add_ticket_round = "add_ticket_round";
inline constexpr std::string_view void_open_ticket = "void_open_ticket";
// A peer's command mirrored over the LAN; its payload's "op" names the command.
inline constexpr std::string_view lan_mirror = "lan_mirror";

}  // namespace velto::store::op
