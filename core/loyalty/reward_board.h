// Loyalty rewards at a sale: the board the charge sheet shows over the sale's
// candidate lines (what each line's unit costs, what is picked and granted,
// what it takes off the bill, why a line can take no more), the toggle of one
// line, the redemptions the picks become, the check at sale against the
// member's balance as the service reports it then, and the notice of a
// redemption the service refused later. Everything but the check is pure and
// never fails.
//
// The board grants the picks with rules::validate_reward_selection over the
// scan view's offer (the member's balance, the rewards' costs, any item at
// `any_item_cost`, the cap when above 0) and describes every line: | line |
// can_add / reason                                                      |
// |----------------------------|-----------------------------------------------------------------------|
// | offerable, units < quantity| the cap reached: false, the cap text; the
// balance left pays a unit:   | |                            | true; else
// false, "loyalty.reward_balance_short"                       | | offerable,
// all units taken | false, no reason | | staff drink / combo / deal | false,
// "loyalty.reward_no_staff_drink" / "combo.reward" / "deal.reward"| | otherwise
// not offerable    | false, no reason | covered_minor = min(max(amount, 0),
// amount / quantity x units) (0 for a quantity below 1). The notice is the text
// of the first problem the selection met (see rules/reward_selection.h).
//
// check_loyalty_redemptions, for a sale with redemptions, refuses with
// validation (field "") when the session is offline ("a reward can only be
// redeemed online"), no member is named (the member-changed text), the
// programme is off (the programme-off text), or the board over the member's
// fresh balance does not grant exactly the requested picks (its notice, else
// the member-changed text); the settings read's and the refresh's own errors
// are returned as they come. `read_settings` is the programme's read, called only when needed:
// the root's, which may start the settings fetch on a core task.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/cart/reward_line_input.h"
#include "core/customers/loyalty_program.h"
#include "core/loyalty/checkout_redemption.h"
#include "core/loyalty/loyalty_lookup.h"
#include "core/loyalty/loyalty_views.h"
#include "rules/reward_selection.h"

namespace velto::store {
class Store;
} // namespace velto::store

namespace velto::loyalty {

struct RewardLineState {
  std::uint32_t line_index = 0;
  bool offerable = false;
  std::int64_t cost = 0;
  std::int32_t units = 0;
  bool can_add = false;
  std::optional<std::string> reason;
  std::int64_t covered_minor = 0;
  std::string cost_label;

  bool operator==(const RewardLineState &) const = default;
};

struct RewardBoardView {
  std::vector<RewardLineState> lines;
  std::vector<rules::RewardPick> picks; // as granted, in grant order
  std::int64_t points_used = 0;
  std::int64_t points_left = 0;
  std::int32_t reward_units = 0;
  std::int64_t covered_minor = 0;
  std::optional<std::string> notice;

  bool operator==(const RewardBoardView &) const = default;
};

// "loyalty.reward_cap_one" for 1, else the form of "loyalty.reward_cap_many" for `n`
// (Arabic's noun takes the count's form) with "{n}" replaced.
std::string reward_cap_text(std::int64_t n, std::string_view locale);

RewardBoardView check_reward_lines(std::span<const cart::RewardLineInput> lines,
                                   const LoyaltyScanView &scan,
                                   std::span<const rules::RewardPick> picks,
                                   std::string_view locale);
std::vector<rules::RewardPick>
toggle_reward_pick(std::span<const cart::RewardLineInput> lines,
                   const LoyaltyScanView &scan,
                   std::span<const rules::RewardPick> picks,
                   std::uint32_t line_index, std::string_view locale);
std::vector<CheckoutRedemption>
reward_redemptions_for(std::span<const cart::RewardLineInput> lines,
                       std::span<const rules::RewardPick> picks);

// One pick per redemption: the line with its ticket line id (when it names
// one), else the line at its cart position; an unmatched redemption names the
// index past the last line.
std::vector<rules::RewardPick>
redemption_line_pairs(std::span<const cart::RewardLineInput> lines,
                      std::span<const CheckoutRedemption> redemptions);

// The value the redemptions take off the bill: the covers of their lines summed
// (saturated).
std::int64_t
reward_cover_minor(std::span<const cart::RewardLineInput> lines,
                   std::span<const CheckoutRedemption> redemptions);

Result<void> check_loyalty_redemptions(
    const LoyaltyCallContext &context,
    const std::function<Result<customers::LoyaltyProgramSettings>()>
        &read_settings,
    const std::optional<std::string> &member_id,
    std::span<const cart::RewardLineInput> lines,
    std::span<const CheckoutRedemption> redemptions);

// "Reward given without points: " + the service's reason kept in kv
// "loyalty_refused:<order id>"; none when there is no such text (or it cannot
// be read).
std::optional<std::string> loyalty_refusal_notice(store::Store &store,
                                                  std::string_view locale,
                                                  std::string_view order_id);

} // namespace velto::loyalty
