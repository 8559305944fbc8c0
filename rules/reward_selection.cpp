#include "rules/reward_selection.h"

#include <algorithm>

namespace velto::rules {
namespace {

// The listed cost of the line's item (even when 0 or below), else the default cost when any item
// may be taken; none when the item is not on offer. The caller has checked the item id is there.
std::optional<std::int64_t> unit_cost_of(const std::string& item_id, const RewardTerms& terms) {
  for (const auto& item : terms.reward_items) {
    if (item.menu_item_id == item_id) return item.cost_amount;
  }
  if (terms.any_item) return terms.any_item_cost;
  return std::nullopt;
}

}  // namespace

RewardSelection validate_reward_selection(std::span<const RewardLine> lines, const RewardTerms& terms,
                                          std::span<const RewardPick> picks) {
  RewardSelection out;
  const bool cap_binds = terms.max_rewards_per_order.has_value() && *terms.max_rewards_per_order > 0;
  const std::int64_t usable_balance = std::max<std::int64_t>(terms.balance, 0);
  const auto record = [&](RewardOutcome code) {
    if (!out.outcome) out.outcome = code;
  };
  for (const auto& pick : picks) {
    if (pick.line_index >= lines.size()) {
      record(RewardOutcome::line_gone);
      continue;
    }
    const bool granted = std::ranges::any_of(out.grants, [&](const RewardGrant& g) { return g.line_index == pick.line_index; });
    if (granted) continue;
    const RewardLine& line = lines[pick.line_index];
    if (line.combo_or_deal) {
      record(RewardOutcome::combo_or_deal);
      continue;
    }
    if (line.staff_drink || !line.item_id) {
      record(RewardOutcome::not_on_offer);
      continue;
    }
    const auto cost = unit_cost_of(*line.item_id, terms);
    if (!cost || *cost <= 0) {
      record(RewardOutcome::not_on_offer);
      continue;
    }
    const std::int64_t requested = pick.units;
    std::int64_t wanted = std::clamp<std::int64_t>(requested, 0, std::max<std::int32_t>(line.quantity, 0));
    if (wanted < requested) record(RewardOutcome::line_shrank);
    if (cap_binds) {
      const std::int64_t room = std::max<std::int64_t>(*terms.max_rewards_per_order - out.units_total, 0);
      if (wanted > room) {
        record(RewardOutcome::cap);
        wanted = room;
      }
    }
    const std::int64_t affordable = std::max<std::int64_t>((usable_balance - out.cost_total) / *cost, 0);
    if (wanted > affordable) {
      record(RewardOutcome::balance_short);
      wanted = affordable;
    }
    if (wanted == 0) continue;
    // wanted x cost <= usable balance - cost total: neither the product nor the sums can overflow.
    const std::int64_t cost_total = wanted * *cost;
    out.grants.push_back({line.item_id, pick.line_index, wanted, *cost, cost_total});
    out.cost_total += cost_total;
    out.units_total += wanted;
  }
  return out;
}

std::pair<bool, std::int64_t> reward_choice_known(const RewardLine& line, const RewardTerms& terms) {
  if (line.staff_drink || line.combo_or_deal || !line.item_id) return {false, 0};
  const auto cost = unit_cost_of(*line.item_id, terms);
  if (!cost) return {false, 0};
  return {*cost > 0, *cost};
}

}  // namespace velto::rules
