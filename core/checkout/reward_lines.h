// The open ticket's side of the lines a loyalty reward can be redeemed against: a bill line
// (`ledger::TicketLineView`) and the step that makes a `cart::RewardLineInput` of one (the record and the
// cart's builder are core/cart/reward_line_input.h).
//
// Minimal version: the ticket-line record and step. The reward board arrives with the checkout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cart/reward_line_input.h"
#include "core/ledger/ticket_views.h"

namespace velto::checkout {

using ledger::TicketLineView;

// The candidate of one bill line: none for a voided line or one without an id; otherwise its name,
// its id as the ticket line, its menu item, quantity, total and combo flag (no cart position, no
// staff drink, no deal). Applied to the bill's lines in order, it keeps their order.
std::optional<cart::RewardLineInput> reward_input_from_ticket_line(const TicketLineView& line);

}  // namespace velto::checkout
