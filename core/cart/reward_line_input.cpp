/*
 * Maps cart lines to the records that reward redemption works on, and one such record to the
 * reward rule's input. cart_reward_lines loads the stored lines and passes their views through
 * reward_candidate_lines. The index written there is the line's place in the input, so dropping or
 * reordering views beforehand would make it point at another cart line.
 */
#include "core/cart/reward_line_input.h"

#include <algorithm>
#include <limits>

#include "core/cart/cart_lines.h"

namespace velto::cart {

std::vector<RewardLineInput> reward_candidate_lines(std::span<const CartLineView> views) {
  std::vector<RewardLineInput> out;
  out.reserve(views.size());
  // The bounds are 64-bit so that the clamp runs before the cast: 2^40 becomes 2147483647, where
  // the cast alone would keep the low 32 bits and give 0.
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  for (std::size_t i = 0; i < views.size(); ++i) {
    const CartLineView& v = views[i];
    out.push_back({.name = v.name,
                   .cart_index = static_cast<std::uint32_t>(i),
                   .item_id = v.item_id.empty() ? std::nullopt : std::optional<std::string>(v.item_id),
                   .quantity = static_cast<std::int32_t>(std::clamp(v.qty, lo, hi)),
                   .amount_minor = v.line_total_minor,
                   .staff_drink = v.staff_drink.has_value(),
                   .combo = v.kind == "combo",
                   .in_deal = v.deal_cut_minor > 0});
  }
  return out;
}

Result<std::vector<RewardLineInput>> cart_reward_lines(store::Store& store, std::string_view table_id) {
  auto lines = load_cart_lines(store, table_id);
  if (!lines) return fail(std::move(lines.error()));
  return reward_candidate_lines(cart_line_views(*lines));
}

rules::RewardLine reward_selection_line(const RewardLineInput& input) {
  return {.item_id = input.item_id,
          .quantity = input.quantity,
          .staff_drink = input.staff_drink,
          .combo_or_deal = input.combo || input.in_deal};
}

}  // namespace velto::cart
