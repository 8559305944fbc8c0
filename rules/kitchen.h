// The kitchen's word for a ticket, from its lines: what the board and the service both say of a
// round once a line of it is bumped or voided.
//
// A voided line is nothing more to cook. A ticket with a line still to cook is "ready" when every
// such line is bumped, else "firing"; one left with none (every line voided) is "voided", and
// leaves the board.
#pragma once

#include <span>
#include <string_view>

namespace velto::rules {

struct KitchenLineState {
  bool bumped = false;
  bool voided = false;
};

std::string_view kitchen_ticket_status(std::span<const KitchenLineState> lines);

}  // namespace velto::rules
