// Bodies of the floor, transfer, booking and held-order calls.
#include "core/bridge/gen/api.h"
#include "core/checkout/cart_header.h"
#include "core/core.h"
#include "core/floor_calls.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/held_order_wiring.h"
#include "core/wiring/ticket_bill_wiring.h"

namespace velto::bridge::api {

Result<::velto::api::ApprovalView> approve_draft_act(Core& core, std::string pin, std::string act, std::string held_id) {
  return velto::approve_draft_act(core, pin, act, held_id);
}

Result<void> assign_draft_table(Core& core, std::string held_id, std::optional<std::string> table_id) {
  return assign_draft_table_call(core, held_id, table_id);
}

Result<void> cancel_transfer(Core& core, std::string transfer_id) { return velto::cancel_transfer(core, transfer_id); }

Result<void> clear_table(Core& core, std::string table_id) { return velto::clear_table(core, table_id); }

Result<void> complete_draft(Core& core, std::string held_id, std::optional<std::string> table_id) {
  return velto::complete_draft(core, held_id, table_id);
}

// The new transfer's id stays with the core: the queue lists it.
Result<void> create_transfer(Core& core, std::string occupant_kind, std::string occupant_id,
                             std::optional<std::string> target_section_id, std::optional<std::string> target_table_id,
                             std::optional<std::string> note) {
  auto made = velto::create_transfer(core, tables::NewTransfer{std::move(occupant_kind), std::move(occupant_id),
                                                              std::move(target_section_id), std::move(target_table_id),
                                                              std::move(note)});
  if (!made) return fail(made.error());
  return {};
}

Result<void> discard_draft(Core& core, std::string held_id, std::optional<::velto::api::ApprovalView> approval) {
  return velto::discard_draft(core, held_id, approval);
}

Result<void> fulfill_transfer(Core& core, std::string transfer_id, std::string table_id) {
  return velto::fulfill_transfer(core, transfer_id, table_id);
}

Result<void> hold_cart(Core& core, std::optional<std::string> table_id, std::string name, std::optional<std::string> held_id,
                       std::optional<std::string> started_at) {
  return velto::hold_cart(core, table_id.value_or(""), name, held_id, started_at);
}

Result<bool> hold_cart_on_table(Core& core, std::optional<std::string> table_id, std::string name,
                                std::optional<std::string> held_id, std::optional<std::string> started_at,
                                std::optional<std::string> target_table_id) {
  return velto::hold_cart_on_table(core, table_id.value_or(""), name, held_id, started_at, target_table_id);
}

Result<std::vector<cart::DraftView>> list_drafts(Core& core) { return velto::list_drafts(core); }

Result<std::vector<tables::TransferQueueView>> list_transfer_queue(Core& core) { return velto::list_transfer_queue(core); }

Result<void> mirror_table_status(Core& core, std::string table_id, std::string status) {
  return velto::mirror_table_status(core, table_id, status);
}

Result<void> no_show_booking(Core& core, std::string booking_id) { return velto::no_show_booking(core, booking_id); }

Result<void> release_draft(Core& core, std::string held_id) { return checkout::release_draft(cart_env(core), held_id); }

Result<std::vector<cart::CartLineView>> restore_draft(Core& core, std::optional<std::string> table_id, std::string held_id) {
  return velto::restore_draft(core, table_id.value_or(""), held_id);
}

Result<void> seat_booking(Core& core, std::string booking_id, std::optional<std::string> table_id) {
  return velto::seat_booking(core, booking_id, table_id);
}

Result<void> seat_table(Core& core, std::string table_id, std::optional<std::int32_t> party_size) {
  return velto::seat_table(core, table_id, party_size);
}

Result<void> swap_floor_tables(Core& core, std::string table_a, std::string table_b) {
  return velto::swap_floor_tables(core, table_a, table_b);
}

Result<tables::DraftSwitchView> switch_to_draft(Core& core, std::optional<std::string> table_id, std::string held_id,
                                                std::optional<tables::HeldParkInput> park_active,
                                                std::optional<tables::HeldParkInput> park_target,
                                                std::optional<::velto::api::ApprovalView> approval) {
  return velto::switch_to_draft(core, table_id.value_or(""), held_id, park_active, park_target, approval);
}

std::vector<cart::RewardLineInput> ticket_reward_lines(Core& core, std::string ticket_id) {
  return velto::ticket_reward_lines(core, ticket_id);
}

Result<void> unseat_table(Core& core, std::string table_id) { return velto::unseat_table(core, table_id); }

}  // namespace velto::bridge::api
