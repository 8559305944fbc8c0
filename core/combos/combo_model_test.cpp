/*
 * Checks the combo model's free functions against a small burger menu that each test builds anew
 * and then edits in place: why a combo can not be sold, which items a choice offers, the picks a
 * draft starts with, how picks are priced or refused, and which modifier group still needs a
 * choice. The tests reach slots, choices and items by position, so the order of the fixture's
 * lists is part of what they rely on.
 */
#include "core/combos/combo_model.h"

#include <gtest/gtest.h>

#include "core/combos/combo_test_fixture.h"

namespace velto::combos {
namespace {

using test::noon;

// The menu starts with all four obstacles at once, and each step removes the one just reported, so
// the next reason in the order has to show. A change in that order breaks the test even when every
// single check still works.
TEST(ComboModelTest, TheFirstReasonAgainstSellingWins) {
  test::BurgerMenu m;
  // Builds the model anew on each call, because it holds copies of the definition's slots and
  // windows and would not see the edits made between the expectations.
  const auto reason = [&](const test::BurgerMenu& menu, const SellContext& ctx) {
    const auto found = find_combo(menu.view(), "meal");
    return combo_unavailable_reason(build_combo_model(found->definition, found->item, menu.menu), menu.menu.items, ctx);
  };
  EXPECT_EQ(reason(m, noon()), std::nullopt);

  rules::Window lunch;
  lunch.starts_at = "11:00";
  lunch.ends_at = "15:00";
  lunch.branch_id = "b1";
  test::BurgerMenu all_wrong;
  all_wrong.combos[0].windows = {lunch};
  all_wrong.combos[0].is_active = false;
  all_wrong.menu.items[0].is_active = false;  // the burger: Main has no candidate
  SellContext evening = noon();
  evening.now = "18:30:00";
  evening.sell.pos = false;
  using K = ComboUnavailableKind;
  EXPECT_EQ(reason(all_wrong, evening), (ComboUnavailable{K::inactive, ""}));
  all_wrong.combos[0].is_active = true;
  EXPECT_EQ(reason(all_wrong, evening), (ComboUnavailable{K::channel_off, ""}));
  evening.sell.pos = true;
  EXPECT_EQ(reason(all_wrong, evening), (ComboUnavailable{K::outside_window, ""}));
  // A window of another branch does not apply; without a branch only windows without one apply.
  SellContext elsewhere = evening;
  elsewhere.branch_id = "b2";
  EXPECT_EQ(reason(all_wrong, elsewhere), (ComboUnavailable{K::empty_slot, "main"}));
  // Noon lies inside the 11:00 to 15:00 window of branch b1, so the window check passes and the
  // slot without a candidate is the only reason left.
  evening.now = "12:00:00";
  EXPECT_EQ(reason(all_wrong, evening), (ComboUnavailable{K::empty_slot, "main"}));
  // An optional slot without candidates does not block the combo.
  all_wrong.combos[0].slots[0].min = 0;
  EXPECT_EQ(reason(all_wrong, evening), std::nullopt);
  // The combo's own menu item inactive: inactive.
  m.menu.items[5].is_active = false;
  EXPECT_EQ(reason(m, noon()), (ComboUnavailable{K::inactive, ""}));
}

TEST(ComboModelTest, ChoicesOfferActivePlainItemsAndNeverAnotherCombo) {
  test::BurgerMenu m;
  // Puts the combo's item where the category choice would find it, so only the rule against combos
  // as candidates can keep it out.
  m.menu.items[5].category_id = "drinks";  // the combo item itself, in the drinks category
  std::vector<std::string> ids;
  for (const auto* item : choice_candidates(m.combos[0].slots[2].choices[0], m.menu.items)) ids.push_back(item->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"cola", "water"}));  // tea inactive, meal a combo
  EXPECT_TRUE(choice_candidates(rules::ComboChoice{}, m.menu.items).empty());
  EXPECT_TRUE(slot_accepts_item(m.menu, m.combos[0].slots[2], m.menu.items[2]));
  EXPECT_FALSE(slot_accepts_item(m.menu, m.combos[0].slots[2], m.menu.items[0]));
}

TEST(ComboModelTest, DefaultPicksTakeTheDefaultTheOnlyOrOnRequestTheFirstCandidate) {
  test::BurgerMenu m;
  const auto& def = m.combos[0];
  const std::vector<ComboPickInput> two = default_combo_picks(def, m.menu, std::nullopt, false);
  ASSERT_EQ(two.size(), 2u);  // the drink slot has two candidates and no default
  EXPECT_EQ(two[0], (ComboPickInput{.slot_id = "main", .menu_item_id = "burger", .quantity = 1}));
  EXPECT_EQ(two[1].menu_item_id, "fries");
  // With "main" skipped, the side comes first and the drink second. Taking the first candidate
  // settles the drink on cola, which stands before water in the menu.
  const auto first = default_combo_picks(def, m.menu, "main", true);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1], (ComboPickInput{.slot_id = "drink", .menu_item_id = "cola", .quantity = 1}));

  m.combos[0].slots[2].default_item_id = "water";
  m.combos[0].slots[2].default_size_label = "one_size";
  // The minimum becomes the quantity of the starting pick, so 2 here must come back as quantity 2.
  m.combos[0].slots[2].min = 2;
  m.combos[0].slots[2].max = 2;
  const auto with_default = default_combo_picks(m.combos[0], m.menu, std::nullopt, false);
  EXPECT_EQ(with_default[2], (ComboPickInput{.slot_id = "drink", .menu_item_id = "water", .size_label = "one_size",
                                             .quantity = 2}));
  // A default that is not a candidate falls back to the single-candidate rule.
  m.combos[0].slots[2].default_item_id = "tea";
  // Tea is inactive and the slot still has two candidates, so without leave to take the first one
  // the drink gets no pick and only main and side remain.
  EXPECT_EQ(default_combo_picks(m.combos[0], m.menu, std::nullopt, false).size(), 2u);
}

TEST(ComboModelTest, APickOfAMissingOrComboItemIsNotAChoice) {
  test::BurgerMenu m;
  const std::vector<ComboPickInput> picks = {{.slot_id = "main", .menu_item_id = "burger", .quantity = 1},
                                             {.slot_id = "side", .menu_item_id = "meal", .quantity = 1},
                                             {.slot_id = "drink", .menu_item_id = "gone", .quantity = 1}};
  // The burger resolves, then the side names a combo and stops the run. The drink's missing item
  // is never reported, which shows that the first bad pick in pick order decides.
  const auto priced = price_combo_picks(m.combos[0], m.menu.items[5], m.menu, picks);
  ASSERT_FALSE(priced);
  EXPECT_EQ(priced.error(), (rules::ComboViolation{.kind = rules::ComboViolationKind::not_a_choice,
                                                   .slot_id = "side", .item_id = "meal"}));
}

TEST(ComboModelTest, AGroupWithMinimumOneAndADefaultIsNoNeed) {
  std::vector<recipe::ModifierGroupView> groups(3);
  groups[0] = {.id = "milk", .name = "Milk", .min = 1, .default_option_id = "whole", .options = {{"whole", "Whole", 0}}};
  groups[1] = {.id = "shots", .name = "Shots", .min = 2, .default_option_id = "s", .options = {{"s", "Shot", 0}}};
  groups[2] = {.id = "syrup", .name = "Syrup", .min = 1, .options = {{"v", "Vanilla", 0}}};
  // Milk is passed over thanks to its default. Shots has a default too, but its minimum is 2, and
  // a default only stands in for a minimum of 1.
  EXPECT_EQ(first_group_need(groups, {}, {}), &groups[1]);
  const std::vector<rules::AddonSelection> two_shots = {{"s", 2}};
  // One entry with quantity 2 meets the minimum of 2: quantities are counted, not entries. The
  // search then moves on to syrup, which has no default.
  EXPECT_EQ(first_group_need(groups, two_shots, {}), &groups[2]);
  const std::vector<rules::AddonSelection> all = {{"s", 2}, {"v", 1}};
  EXPECT_EQ(first_group_need(groups, all, {}), nullptr);
}

}  // namespace
}  // namespace velto::combos
