// The lines of a sale a loyalty reward can be redeemed against (`RewardLineInput`), and the cart's
// builder of them (`reward_candidate_lines`). The open ticket's builder is the checkout's
// (core/checkout/reward_lines.h); the rule that grants rewards over them is
// rules/reward_selection.h (`reward_selection_line` makes its input).
//
// Every cart line is listed, whatever it is: which lines can take a reward is the rule's call.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_line_view.h"
#include "core/store/store.h"
#include "rules/reward_selection.h"

namespace velto::cart {

// One line of a sale that a reward may cover, in its bridge order: a cart line names its position,
// a ticket line its id.
struct RewardLineInput {
  std::string name;
  std::optional<std::uint32_t> cart_index;
  std::optional<std::string> ticket_line_id;
  std::optional<std::string> item_id;  // none when the line has no menu item
  std::int32_t quantity = 0;
  std::int64_t amount_minor = 0;  // the line's total before deal cut and staff cover
  bool staff_drink = false;       // always false for a ticket line
  bool combo = false;
  bool in_deal = false;  // carries a deal cut above 0; always false for a ticket line

  bool operator==(const RewardLineInput&) const = default;
};

// One input per view, in order: the view's name and item id (none when empty), its position,
// its quantity held to 32 bits, its line total, whether it is a staff drink, a combo ("combo"
// kind) and carries a deal cut above 0.
std::vector<RewardLineInput> reward_candidate_lines(std::span<const CartLineView> views);

// The reward lines of the context's cart (`cart_reward_lines`, the bridge's call 60): one per
// stored line, in order; a failed read of the lines as it is.
Result<std::vector<RewardLineInput>> cart_reward_lines(store::Store& store, std::string_view table_id);

// The input as the reward selection check reads it: combo and deal joined into one flag.
rules::RewardLine reward_selection_line(const RewardLineInput& input);

}  // namespace velto::cart
