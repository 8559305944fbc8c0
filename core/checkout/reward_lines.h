// The lines a loyalty reward can be redeemed against (`RewardLineInput`), and the step that makes
// one from a line of an open ticket's bill (`TicketLineView`).
//
// Minimal version: the two records with the fields of their bridge order, and the ticket-line
// step. The cart's own candidate lines and the reward board arrive with the checkout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// One line of a sale that a reward may cover: a cart line names its position, a ticket line its id.
struct RewardLineInput {
  std::string name;
  std::optional<std::uint32_t> cart_index;
  std::optional<std::string> ticket_line_id;
  std::optional<std::string> item_id;
  std::int32_t quantity = 0;
  std::int64_t amount_minor = 0;
  bool staff_drink = false;
  bool combo = false;
  bool in_deal = false;

  bool operator==(const RewardLineInput&) const = default;
};

// The candidate of one bill line: none for a voided line or one without an id; otherwise its name,
// its id as the ticket line, its menu item, quantity, total and combo flag (no cart position, no
// staff drink, no deal). Applied to the bill's lines in order, it keeps their order.
std::optional<RewardLineInput> reward_input_from_ticket_line(const TicketLineView& line);

}  // namespace velto::checkout
