/*
 * Exercises the granting of reward picks and the question of whether a single line can take a
 * reward. Two small builders supply lines and a fixed price list, so the tables vary only the
 * balance, the cap, the any-item switch and the picks. Every table case checks the first recorded
 * problem together with the grants, since a selection can report a problem and still grant units.
 */
#include "rules/reward_selection.h"

#include <gtest/gtest.h>

namespace velto::rules {
namespace {

using Outcome = std::optional<RewardOutcome>;

RewardLine reward_line(std::optional<std::string> item, std::int32_t qty, bool staff = false, bool combo_or_deal = false) {
  return {std::move(item), qty, staff, combo_or_deal};
}

// Latte 100 points, tea 0 points (listed), any other item 40 when `any_item` is set.
RewardTerms reward_terms(std::int64_t balance, std::optional<std::int64_t> cap = std::nullopt, bool any_item = false) {
  // The values follow the member order of RewardTerms, with the cap first and the balance last,
  // although the balance is the first parameter here.
  return {cap, {{"latte", 100}, {"tea", 0}}, 40, any_item, balance};
}

TEST(RewardSelectionTest, EachOutcomeCodeAndItsGrant) {
  struct Case {
    const char* name;
    std::vector<RewardLine> lines;
    RewardTerms terms;
    std::vector<RewardPick> picks;
    Outcome outcome;
    // Empty when nothing is granted: a pick cut to 0 units leaves no grant behind, not a grant of
    // 0.
    std::vector<std::int64_t> granted_units;  // per grant, in order
    std::int64_t cost_total;
  };
  const std::vector<RewardLine> latte3 = {reward_line("latte", 3)};
  const Case cases[] = {
      {"granted in full", latte3, reward_terms(1000), {{0, 2}}, std::nullopt, {2}, 200},
      {"0 line index out of range", latte3, reward_terms(1000), {{1, 1}}, RewardOutcome::line_gone, {}, 0},
      {"1 staff drink", {reward_line("latte", 1, true)}, reward_terms(1000), {{0, 1}}, RewardOutcome::not_on_offer, {}, 0},
      {"1 no item id", {reward_line(std::nullopt, 1)}, reward_terms(1000, {}, true), {{0, 1}}, RewardOutcome::not_on_offer, {}, 0},
      {"1 item not listed", {reward_line("cake", 1)}, reward_terms(1000), {{0, 1}}, RewardOutcome::not_on_offer, {}, 0},
      {"1 listed cost 0 beats any item", {reward_line("tea", 1)}, reward_terms(1000, {}, true), {{0, 1}},
       RewardOutcome::not_on_offer, {}, 0},
      {"any item at its default cost", {reward_line("cake", 2)}, reward_terms(1000, {}, true), {{0, 2}}, std::nullopt, {2}, 80},
      {"2 combo or deal line", {reward_line("latte", 2, false, true)}, reward_terms(1000), {{0, 1}}, RewardOutcome::combo_or_deal,
       {}, 0},
      {"2 before 1 for a staff combo", {reward_line("latte", 2, true, true)}, reward_terms(1000), {{0, 1}},
       RewardOutcome::combo_or_deal, {}, 0},
      {"3 more units than the line holds", latte3, reward_terms(1000), {{0, 5}}, RewardOutcome::line_shrank, {3}, 300},
      {"4 cap cuts", latte3, reward_terms(1000, 2), {{0, 3}}, RewardOutcome::cap, {2}, 200},
      {"cap of 0 limits nothing", latte3, reward_terms(1000, 0), {{0, 3}}, std::nullopt, {3}, 300},
      {"5 balance short", latte3, reward_terms(250), {{0, 3}}, RewardOutcome::balance_short, {2}, 200},
      {"3 before 4 before 5 within a pick", latte3, reward_terms(150, 2), {{0, 9}}, RewardOutcome::line_shrank, {1}, 100},
      {"negative balance counts as 0", latte3, reward_terms(-500), {{0, 1}}, RewardOutcome::balance_short, {}, 0},
      {"zero and negative requests grant nothing silently", latte3, reward_terms(1000), {{0, 0}, {0, -4}}, std::nullopt, {},
       0},
      {"the first problem stays the outcome", {reward_line("latte", 3), reward_line("latte", 2)}, reward_terms(300), {{7, 1}, {0, 2}, {1, 2}},
       RewardOutcome::line_gone, {2, 1}, 300},
      {"a granted line is skipped silently", latte3, reward_terms(1000), {{0, 1}, {0, 5}}, std::nullopt, {1}, 100},
      {"an ungranted line is examined again", latte3, reward_terms(1000, 5), {{0, 0}, {0, 2}}, std::nullopt, {2}, 200},
      {"the cap counts earlier grants", {reward_line("latte", 3), reward_line("cake", 3)}, reward_terms(1000, 4, true), {{0, 3}, {1, 3}},
       RewardOutcome::cap, {3, 1}, 340},
      {"ids match exactly", {reward_line("Latte", 1)}, reward_terms(1000), {{0, 1}}, RewardOutcome::not_on_offer, {}, 0},
  };
  for (const auto& c : cases) {
    const auto got = validate_reward_selection(c.lines, c.terms, c.picks);
    EXPECT_EQ(got.outcome, c.outcome) << c.name;
    std::vector<std::int64_t> units;
    std::int64_t units_total = 0;
    // The units are gathered in grant order for comparison with the table, and summed separately
    // so that the reported total is checked against the grants themselves.
    for (const auto& g : got.grants) {
      units.push_back(g.units);
      units_total += g.units;
      EXPECT_EQ(g.cost_total, g.units * g.unit_cost) << c.name;
      EXPECT_EQ(g.item_id, c.lines[g.line_index].item_id) << c.name;
    }
    EXPECT_EQ(units, c.granted_units) << c.name;
    EXPECT_EQ(got.cost_total, c.cost_total) << c.name;
    EXPECT_EQ(got.units_total, units_total) << c.name;
  }
}

TEST(RewardSelectionTest, NoPicksGrantNothing) {
  // Equality with a default selection also requires both totals to be 0 and the outcome to be
  // absent.
  EXPECT_EQ(validate_reward_selection(std::vector{reward_line("latte", 1)}, reward_terms(100), {}), RewardSelection{});
}

TEST(RewardSelectionTest, BalanceNearTheLimitNeverOverflows) {
  // The unit cost is 2^62 - 1 and the balance 2^63 - 1, so the balance pays for exactly 2 units
  // and 1 point is left. Multiplying the requested units by the cost before cutting them would
  // overflow.
  RewardTerms t{std::nullopt, {{"latte", INT64_MAX / 2}}, 0, false, INT64_MAX};
  const std::vector<RewardLine> lines = {reward_line("latte", INT32_MAX), reward_line("latte", INT32_MAX)};
  const std::vector<RewardPick> picks = {{0, INT32_MAX}, {1, INT32_MAX}};
  const auto got = validate_reward_selection(lines, t, picks);
  EXPECT_EQ(got.outcome, RewardOutcome::balance_short);
  // Both units go to the first pick; the second finds 1 point left and gets no grant.
  EXPECT_EQ(got.units_total, 2);
  EXPECT_LE(got.cost_total, INT64_MAX);
}

TEST(RewardChoiceKnownTest, Lines) {
  struct Case {
    const char* name;
    RewardLine line;
    bool any_item;
    std::pair<bool, std::int64_t> expected;
  };
  const Case cases[] = {
      {"listed", reward_line("latte", 1), false, {true, 100}},
      {"listed cost 0", reward_line("tea", 1), true, {false, 0}},
      {"any item", reward_line("cake", 1), true, {true, 40}},
      {"not on offer", reward_line("cake", 1), false, {false, 0}},
      {"staff drink", reward_line("latte", 1, true), false, {false, 0}},
      {"combo or deal", reward_line("latte", 1, false, true), false, {false, 0}},
      {"no item id", reward_line(std::nullopt, 1), true, {false, 0}},
  };
  // The balance is 0 throughout, yet latte can still be chosen: the answer depends on the line and
  // the offer, not on what the customer can pay.
  for (const auto& c : cases) EXPECT_EQ(reward_choice_known(c.line, reward_terms(0, {}, c.any_item)), c.expected) << c.name;
}

}  // namespace
}  // namespace velto::rules
