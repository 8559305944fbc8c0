// Bodies of the floor, transfer, booking, held-order, open-ticket and kitchen-display calls.
#include "core/bridge/gen/api.h"
#include "core/checkout/cart_header.h"
#include "core/checkout/split_fill.h"
#include "core/checkout/ticket_customer.h"
#include "core/core.h"
#include "core/wiring/synced_lists_wiring.h"
#include "core/feeds/arrivals.h"
#include "core/feeds/open_ticket_feed.h"
#include "core/wiring/floor_wiring.h"
#include "core/tables/kitchen_ticket.h"
#include "core/ledger_ops/floor_layout.h"
#include "core/session/settings_refresh.h"
#include "core/session/session.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/held_order_wiring.h"
#include "core/wiring/settings_wiring.h"
#include "core/wiring/settle_wiring.h"
#include "core/wiring/ticket_bill_wiring.h"
#include "core/wiring/ticket_wiring.h"

namespace velto::bridge::api {

// Turns UI calls on tables, bills, held orders and the kitchen display into calls on the wiring,
// feeds, checkout and ledger code, which reads and changes the state reached through the core.
// Most bodies pass their arguments on and return the callee's Result as it is. The rest adapt
// something on the way: an absent table id becomes the empty cart context, kitchen tickets are
// shaped for the board, and restored lines are put in the display language. Settling gathers its
// long argument list into one input first.
Result<tables::TicketFiredView> add_ticket_round(Core& core, std::optional<std::string> table_id, std::string ticket_id) {
  return velto::add_ticket_round(core, table_id, ticket_id);
}

// The approval returned here is the type that discard_draft, switch_to_draft and settle_ticket
// take as their optional approval, so the UI carries it from this call to the act itself.
Result<::velto::api::ApprovalView> approve_draft_act(Core& core, std::string pin, std::string act, std::string held_id) {
  return velto::approve_draft_act(core, pin, act, held_id);
}

// The table stays optional all the way down, unlike in hold_cart, so the callee can tell no table
// from an empty id.
Result<void> assign_draft_table(Core& core, std::string held_id, std::optional<std::string> table_id) {
  return assign_draft_table_call(core, held_id, table_id);
}

Result<void> cancel_transfer(Core& core, std::string transfer_id) { return velto::cancel_transfer(core, transfer_id); }

Result<void> clear_table(Core& core, std::string table_id) { return velto::clear_table(core, table_id); }

Result<void> complete_draft(Core& core, std::string held_id, std::optional<std::string> table_id) {
  return velto::complete_draft(core, held_id, table_id);
}

// The decision is a plain value, not a Result, so a refusal is read from its decision word;
// "allow" lets the act go ahead.
session::ActDecisionView decide_draft_act(Core& core, std::string act, std::string held_id) {
  return velto::decide_draft_act(core, act, held_id);
}

// The new transfer's id stays with the core: the queue lists it.
Result<void> create_transfer(Core& core, std::string occupant_kind, std::string occupant_id,
                             std::optional<std::string> target_section_id, std::optional<std::string> target_table_id,
                             std::optional<std::string> note) {
  // The members are filled by position: occupant kind, occupant id, section, table, note.
  // Neighbours share a type, so two swapped arguments would still compile and send the transfer to
  // the wrong place.
  auto made = velto::create_transfer(core, tables::NewTransfer{std::move(occupant_kind), std::move(occupant_id),
                                                              std::move(target_section_id), std::move(target_table_id),
                                                              std::move(note)});
  if (!made) return fail(made.error());
  return {};
}

Result<void> discard_draft(Core& core, std::string held_id, std::optional<::velto::api::ApprovalView> approval) {
  return velto::discard_draft(core, held_id, approval);
}

Result<tables::TicketFiredView> fire_ticket(Core& core, std::optional<std::string> table_id,
                                            std::optional<std::string> customer_name, std::optional<std::string> notes,
                                            std::optional<std::int32_t> guest_count, std::optional<std::string> booking_id,
                                            std::optional<std::string> customer_id) {
  // Filled by position as well: table, customer name, notes, guest count, booking, customer. Five
  // of the six are optional strings, so the compiler will not notice a changed order.
  return velto::fire_ticket(core, {std::move(table_id), std::move(customer_name), std::move(notes), guest_count,
                                   std::move(booking_id), std::move(customer_id)});
}

Result<ledger_ops::FloorLayoutView> floor_layout(Core& core) {
  return ledger_ops::floor_layout_view(core.store(), core.lan_device_id());
}

Result<void> fulfill_transfer(Core& core, std::string transfer_id, std::string table_id) {
  return velto::fulfill_transfer(core, transfer_id, table_id);
}

// A bill this device knows is answered from its synced row or, while its command still waits, from
// the outbox with the status "queued". Otherwise the service is asked, with a limit of 5 s, and
// offline the call fails.
Result<ledger::TicketView> get_open_ticket(Core& core, std::string ticket_id) {
  return velto::get_open_ticket(core, ticket_id);
}

Result<void> hold_cart(Core& core, std::optional<std::string> table_id, std::string name, std::optional<std::string> held_id,
                       std::optional<std::string> started_at) {
  // No table becomes "", the key context of the cart that belongs to no table, so an absent id and
  // an empty one reach the same cart.
  return velto::hold_cart(core, table_id.value_or(""), name, held_id, started_at);
}

Result<bool> hold_cart_on_table(Core& core, std::optional<std::string> table_id, std::string name,
                                std::optional<std::string> held_id, std::optional<std::string> started_at,
                                std::optional<std::string> target_table_id) {
  // Only the source table is flattened to "". The target stays optional, so no target remains
  // distinct from an empty one.
  return velto::hold_cart_on_table(core, table_id.value_or(""), name, held_id, started_at, target_table_id);
}

// Bump and unbump are one operation with a flag; a change to kds_set_bumped changes both.
Result<void> kds_bump(Core& core, std::string line_id) { return kds_set_bumped(core, line_id, true); }

Result<std::vector<tables::KdsTicketView>> kds_list(Core& core, std::optional<std::string> station) {
  return velto::kds_list(core, station);
}

Result<std::vector<tables::KdsBoardTicket>> kds_board(Core& core, std::optional<std::string> station) {
  // The board starts from the same read as kds_list, so both show the same tickets for a station
  // and fail with the same errors; only the shape of the reply differs.
  auto tickets = velto::kds_list(core, station);
  if (!tickets) return fail(std::move(tickets.error()));
  return tables::kds_board_tickets(std::move(*tickets));
}

// Stations that are switched off are listed too, with is_active false, so a caller that wants only
// working ones has to filter.
Result<std::vector<feeds::KdsStationView>> kds_list_stations(Core& core) { return velto::kds_list_stations(core); }

Result<void> kds_unbump(Core& core, std::string line_id) { return kds_set_bumped(core, line_id, false); }

// The branch's routing mode word from the synced settings or their cached copy; a value that is
// not a JSON string (null, absent, anything else) is no mode.
Result<std::optional<std::string>> kitchen_routing_mode(Core& core) {
  // A failed read is a failure, while a setting without a usable word is a success holding
  // nothing. So "till" gives "till", and a JSON null gives an empty optional.
  auto read = read_setting_with_refresh(core, session::kRoutingModeSettings);
  if (!read) return fail(std::move(read.error()));
  const std::string* mode = read->value ? read->value->as_string() : nullptr;
  if (mode == nullptr) return std::optional<std::string>();
  // The pointer looks into the value that read owns, which ends with this call, so the word is
  // copied into the reply.
  return std::optional<std::string>(*mode);
}

Result<std::vector<feeds::BookingView>> list_arrivals(Core& core) {
  return feeds::read_booking_arrivals(core.store(), core.session());
}

Result<std::vector<cart::DraftView>> list_drafts(Core& core) { return velto::list_drafts(core); }

Result<SyncedKdsTickets> kds_list_synced(Core& core, std::optional<std::string> station) {
  return velto::kds_list_synced(core, station);
}

Result<SyncedOpenTickets> list_open_tickets_synced(Core& core) { return velto::list_open_tickets_synced(core); }

Result<std::vector<ledger::TicketView>> list_open_tickets(Core& core) {
  // The locale is taken at the moment of the call, so a list read after a language change is asked
  // for in the new language.
  return feeds::read_open_tickets(core.store(), core.session(), core.current_locale());
}

Result<std::vector<tables::TransferQueueView>> list_transfer_queue(Core& core) { return velto::list_transfer_queue(core); }

Result<void> mirror_table_status(Core& core, std::string table_id, std::string status) {
  return velto::mirror_table_status(core, table_id, status);
}

Result<void> no_show_booking(Core& core, std::string booking_id) { return velto::no_show_booking(core, booking_id); }

// Bookings and floor share one refresh request, so asking for either refreshes both.
Result<void> refresh_bookings(Core& core) { return request_floor_refresh(core); }

Result<void> refresh_floor(Core& core) { return request_floor_refresh(core); }

Result<void> release_draft(Core& core, std::string held_id) { return checkout::release_draft(cart_env(core), held_id); }

// The name is trimmed before it is kept and the order's revision goes up by one. An order claimed
// by another till is refused and left as it was.
Result<void> rename_draft(Core& core, std::string held_id, std::string name) {
  return velto::rename_draft(core, held_id, name);
}

Result<std::vector<cart::CartLineView>> restore_draft(Core& core, std::optional<std::string> table_id, std::string held_id) {
  // The lines pass through the display-language step because a held order may be restored under
  // another language than the one it was held in.
  return lines_in_display_language(core, velto::restore_draft(core, table_id.value_or(""), held_id));
}

Result<void> seat_booking(Core& core, std::string booking_id, std::optional<std::string> table_id) {
  return velto::seat_booking(core, booking_id, table_id);
}

Result<void> seat_table(Core& core, std::string table_id, std::optional<std::int32_t> party_size) {
  return velto::seat_table(core, table_id, party_size);
}

// The reply is the mode in effect, not an echo of the request. Asking for no mode can be answered
// with "till" when that is what the service falls back to.
Result<std::string> set_kitchen_routing_mode(Core& core, std::optional<std::string> mode) {
  return velto::set_kitchen_routing_mode(core, mode);
}

Result<void> set_ticket_customer(Core& core, std::string ticket_id, std::optional<std::string> customer_id) {
  // The time goes in twice, as the corrected now and as the skew itself, which is loaded from a
  // value shared with the rest of the core.
  return checkout::set_ticket_customer(core.store(), core.session(), ticket_id, customer_id, core.now_with_clock_skew(),
                                       core.clock_skew()->load());
}

Result<std::optional<std::string>> settle_ticket(
    Core& core, std::string ticket_id, std::string till_id, std::string payment_method,
    std::optional<std::int64_t> amount_tendered, std::optional<std::int64_t> tip_amount,
    std::optional<std::string> tip_payment_method, std::optional<std::string> discount_id,
    std::optional<std::string> discount_kind, std::optional<double> discount_value,
    std::optional<std::string> loyalty_customer_id, std::vector<loyalty::CheckoutRedemption> redemptions,
    std::vector<checkout::CheckoutSplit> payment_splits, bool waive_service_charge,
    std::optional<::velto::api::ApprovalView> approval, std::optional<std::string> customer_id) {
  // Filled by position, with {} holding the place of the splits until the loop below adds them. A
  // new member has to be placed in the same position here as in the struct.
  checkout::SettleTicketInput input{std::move(ticket_id), std::move(till_id), std::move(payment_method), amount_tendered,
                                    tip_amount, std::move(tip_payment_method), std::move(discount_id),
                                    std::move(discount_kind), discount_value, std::move(loyalty_customer_id),
                                    std::move(redemptions), {}, waive_service_charge, std::move(approval),
                                    std::move(customer_id)};
  // The legs keep the order the UI gave them, and each method is moved out, so payment_splits must
  // not be read after this loop. With no legs, splits stays empty and payment_method with
  // amount_tendered describes the payment.
  for (checkout::CheckoutSplit& leg : payment_splits) input.splits.emplace_back(std::move(leg.method), leg.amount);
  return settle_open_ticket(core, input);
}

// The core is left unnamed because the sums depend on the arguments alone; no store is read and
// nothing is kept between edits, so the UI sends the full list of legs each time.
std::optional<checkout::CheckoutSplit> split_auto_fill(Core&, std::int64_t bill_total_minor,
                                                       std::vector<checkout::CheckoutSplit> legs,
                                                       std::vector<std::string> touched_methods, std::string edited_method) {
  return checkout::split_auto_fill_amounts(bill_total_minor, legs, touched_methods, edited_method);
}

std::int64_t split_rest_here(Core&, std::int64_t bill_total_minor, std::vector<checkout::CheckoutSplit> legs,
                             std::string method) {
  return checkout::split_rest_here_amount(bill_total_minor, legs, method);
}

Result<void> swap_floor_tables(Core& core, std::string table_a, std::string table_b) {
  return velto::swap_floor_tables(core, table_a, table_b);
}

Result<tables::DraftSwitchView> switch_to_draft(Core& core, std::optional<std::string> table_id, std::string held_id,
                                                std::optional<tables::HeldParkInput> park_active,
                                                std::optional<tables::HeldParkInput> park_target,
                                                std::optional<::velto::api::ApprovalView> approval) {
  auto switched = velto::switch_to_draft(core, table_id.value_or(""), held_id, park_active, park_target, approval);
  // A refused switch leaves here with its own error, since there are no lines to translate.
  if (!switched) return switched;
  auto lines = lines_in_display_language(core, std::move(switched->lines));
  if (lines) switched->lines = std::move(*lines);
  return switched;
}

Result<tables::TableHistoryView> table_history(Core& core, std::string table_id) {
  return velto::table_history(core, table_id);
}

// A bare list has no room for an error, so the UI cannot tell a failed lookup from a bill without
// rewards.
std::vector<cart::RewardLineInput> ticket_reward_lines(Core& core, std::string ticket_id) {
  return velto::ticket_reward_lines(core, ticket_id);
}

Result<void> unseat_table(Core& core, std::string table_id) { return velto::unseat_table(core, table_id); }

Result<bool> void_ticket(Core& core, std::string ticket_id, std::optional<std::string> reason) {
  return velto::void_ticket(core, ticket_id, reason);
}

// Voiding a line that already has a void waiting answers true again and queues nothing new, so a
// repeated tap does no harm.
Result<bool> void_ticket_line(Core& core, std::string ticket_id, std::string line_id, std::optional<std::string> reason) {
  return velto::void_ticket_line(core, ticket_id, line_id, reason);
}

}  // namespace velto::bridge::api
