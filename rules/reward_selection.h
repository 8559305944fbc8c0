// The reward selection check: how many units of each loyalty reward pick a bill grants, what they
// cost in the programme's unit (points, or visits), and the first reason a pick was cut or refused
// (`validate_reward_selection`); and whether one bill line can take a reward at all, at what unit
// cost (`reward_choice_known`). Pure; never fails.
//
// The first problem met, in pick order, is the selection's outcome; a later problem never
// replaces it, and the picks after it are still examined and granted:
//
//   | outcome          | the pick                                                   | notice key                       |
//   |------------------|------------------------------------------------------------|----------------------------------|
//   | line_gone (0)    | names a line index not below the number of lines           | "loyalty.reward_line_gone"       |
//   | not_on_offer (1) | a staff drink, no item id, item not on offer, cost <= 0    | "loyalty.reward_not_on_offer"    |
//   | combo_or_deal (2)| a line of a combo or one carrying a deal                   | "combo.reward"                   |
//   | line_shrank (3)  | asks for more units than the line holds                    | "loyalty.reward_line_shrank"     |
//   | cap (4)          | the per-bill cap leaves fewer units than it would take     | "loyalty.reward_cap_one" / "_many"|
//   | balance_short (5)| the balance left pays for fewer units than it would take   | "loyalty.reward_balance_short"   |
//
// Within one pick 3, 4 and 5 are raised in that order. Units are cut to what the line, the cap
// and the balance allow; a second pick of a line that already has a grant is skipped silently.
// The cost total never exceeds the usable balance, so no product or sum can overflow.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velto::rules {

// One bill line offered to the check, in bill order.
struct RewardLine {
  std::optional<std::string> item_id;
  std::int32_t quantity = 0;
  bool staff_drink = false;
  bool combo_or_deal = false;  // a combo's line, or one carrying a deal
};

struct RewardItemCost {
  std::string menu_item_id;
  std::int64_t cost_amount = 0;  // programme units per unit of the item
};

struct RewardTerms {
  std::optional<std::int64_t> max_rewards_per_order;  // binds only when present and above 0
  std::vector<RewardItemCost> reward_items;           // the first entry of an item counts
  std::int64_t any_item_cost = 0;                     // cost of an item not listed, when `any_item`
  bool any_item = false;
  std::int64_t balance = 0;  // below 0 counts as 0
};

struct RewardPick {
  std::uint32_t line_index = 0;
  std::int32_t units = 0;

  bool operator==(const RewardPick&) const = default;
};

struct RewardGrant {
  std::optional<std::string> item_id;
  std::uint32_t line_index = 0;
  std::int64_t units = 0;  // at least 1
  std::int64_t unit_cost = 0;
  std::int64_t cost_total = 0;  // units x unit cost

  bool operator==(const RewardGrant&) const = default;
};

enum class RewardOutcome : std::uint8_t {
  line_gone = 0,
  not_on_offer = 1,
  combo_or_deal = 2,
  line_shrank = 3,
  cap = 4,
  balance_short = 5,
};

struct RewardSelection {
  std::vector<RewardGrant> grants;  // in pick order
  std::int64_t cost_total = 0;
  std::int64_t units_total = 0;
  std::optional<RewardOutcome> outcome;  // the first problem met; none: no notice

  bool operator==(const RewardSelection&) const = default;
};

RewardSelection validate_reward_selection(std::span<const RewardLine> lines, const RewardTerms& terms,
                                          std::span<const RewardPick> picks);

// Whether the line can take a reward (not a staff drink, combo or deal line, has an item id, is on
// offer at a unit cost above 0) and its unit cost: (false, 0) when it is not on offer at all, and
// (false, cost) for a listed cost of 0 or below.
std::pair<bool, std::int64_t> reward_choice_known(const RewardLine& line, const RewardTerms& terms);

}  // namespace velto::rules
