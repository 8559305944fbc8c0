// The open ticket's side of the lines a loyalty reward can be redeemed against: a bill line
// (`TicketLineView`) and the step that makes a `cart::RewardLineInput` of one (the record and the
// cart's builder are core/cart/reward_line_input.h).
//
// Minimal version: the ticket-line record and step. The reward board arrives with the checkout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cart/reward_line_input.h"

namespace velto::checkout {

// One line of an open ticket's bill (or of a delivery order) as the UI shows it.
struct TicketLineView {
  std::string id;  // empty for a line that has none (a delivery line)
  std::optional<std::string> menu_item_id;
  std::string name;
  std::int32_t quantity = 0;
  std::optional<std::string> size_label;
  std::vector<std::string> modifiers;
  std::int64_t line_total_minor = 0;
  bool voided = false;  // also while a void of the line is still queued
  std::int32_t round_number = 0;
  std::string round_label;
  bool combo = false;

  bool operator==(const TicketLineView&) const = default;
};

// The candidate of one bill line: none for a voided line or one without an id; otherwise its name,
// its id as the ticket line, its menu item, quantity, total and combo flag (no cart position, no
// staff drink, no deal). Applied to the bill's lines in order, it keeps their order.
std::optional<cart::RewardLineInput> reward_input_from_ticket_line(const TicketLineView& line);

}  // namespace velto::checkout
