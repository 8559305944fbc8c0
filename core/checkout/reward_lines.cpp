/*
 * Maps a single bill line to a reward candidate and keeps no state between calls, so a caller can
 * filter a bill by dropping the empty results.
 */
#include "core/checkout/reward_lines.h"

namespace velto::checkout {

std::optional<cart::RewardLineInput> reward_input_from_ticket_line(const TicketLineView& line) {
  if (line.voided || line.id.empty()) return std::nullopt;
  // Fields not named here, such as cart_index, keep their defaults.
  return cart::RewardLineInput{.name = line.name,
                         .ticket_line_id = line.id,
                         .item_id = line.menu_item_id,
                         .quantity = line.quantity,
                         .amount_minor = line.line_total_minor,
                         .combo = line.combo};
}

}  // namespace velto::checkout
