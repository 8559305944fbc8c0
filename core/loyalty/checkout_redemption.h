// CheckoutRedemption: one loyalty reward redeemed at a sale or a table's bill, as the charge
// sheet hands it to the charge and the settle: the cart line's position (0 for a bill line), the
// ticket line (a bill line only) and the units. Built from the board's picks (reward_board.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velto::loyalty {

struct CheckoutRedemption {
  std::uint32_t item_index = 0;
  std::optional<std::string> ticket_line_id;
  std::int32_t units = 0;

  bool operator==(const CheckoutRedemption&) const = default;
};

}  // namespace velto::loyalty
