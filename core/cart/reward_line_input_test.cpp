/*
 * Checks the reward lines at two levels. The first test feeds hand-made views to the pure builder
 * and compares whole records; the second stores lines under one table and reads them back through
 * the store, so it also covers totals worked out from stored prices.
 */
#include "core/cart/reward_line_input.h"

#include <gtest/gtest.h>

#include "core/cart/cart_lines.h"
#include "core/cart/cart_test_fixture.h"

namespace velto::cart {
namespace {

TEST(RewardCandidateLinesTest, EveryLineListedAtItsPosition) {
  CartLineView latte{.item_id = "latte", .name = "Latte", .qty = 2, .line_total_minor = 900, .kind = "item"};
  CartLineView staff = latte;
  staff.staff_drink = CartStaffDrinkView{.staff_id = "s5"};
  CartLineView meal{.item_id = "meal", .name = "Meal", .qty = 1, .line_total_minor = 11400, .kind = "combo",
                    .parts = {CartPartView{.item_id = "burger"}, CartPartView{.item_id = "fries"}}};
  CartLineView dealt = latte;
  dealt.deal_cut_minor = 150;
  // Has no item id, which must come out as none, and a quantity of 2^40, which must be held at
  // INT32_MAX.
  CartLineView unnamed{.name = "Open item", .qty = std::int64_t{1} << 40, .kind = "item"};
  const std::vector<CartLineView> views = {latte, staff, meal, dealt, unnamed};

  // The fields go by position: name, cart index, ticket line id, item id, quantity, amount, then
  // the staff, combo and deal flags. A field added in the middle of RewardLineInput shifts them
  // all.
  const std::vector<RewardLineInput> want = {
      {"Latte", 0u, std::nullopt, "latte", 2, 900, false, false, false},
      {"Latte", 1u, std::nullopt, "latte", 2, 900, true, false, false},
      {"Meal", 2u, std::nullopt, "meal", 1, 11400, false, true, false},
      {"Latte", 3u, std::nullopt, "latte", 2, 900, false, false, true},
      {"Open item", 4u, std::nullopt, std::nullopt, INT32_MAX, 0, false, false, false},
  };
  EXPECT_EQ(reward_candidate_lines(views), want);
  EXPECT_TRUE(reward_candidate_lines({}).empty());

  // Combo and deal join into the one flag the reward rule reads.
  EXPECT_TRUE(reward_selection_line(want[2]).combo_or_deal);
  EXPECT_TRUE(reward_selection_line(want[3]).combo_or_deal);
  EXPECT_FALSE(reward_selection_line(want[1]).combo_or_deal);
  EXPECT_TRUE(reward_selection_line(want[1]).staff_drink);
}

class CartRewardLinesTest : public test::CartFixture {};

TEST_F(CartRewardLinesTest, OneEntryPerStoredLineOfTheContext) {
  StoredLine meal = test::line_of("meal", 0, 1);
  // The line's own price is 0, so its total comes from the shares: 900 + 300 = 1200 for a quantity
  // of 1.
  meal.combo = StoredCombo{{StoredPick{.item_id = "burger", .qty = 1, .share_minor = 900},
                            StoredPick{.item_id = "fries", .qty = 1, .share_minor = 300}}};
  StoredLine dealt = test::line_of("latte", 500, 3);
  // The expected amount stays 3 x 500 = 1500; the cut of 200 only sets the deal flag.
  dealt.deal_cut = 200;
  const std::vector<StoredLine> lines = {test::line_of("latte", 450, 2), meal, dealt};
  ASSERT_TRUE(change_cart(lock, *store, [&](const CartConn& db) { return store_cart_lines(db, "T4", lines); }));

  // The lines were stored under "T4", so the cart with the empty table id must still be empty.
  EXPECT_TRUE(cart_reward_lines(*store, "").value().empty());
  const auto got = cart_reward_lines(*store, "T4").value();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (RewardLineInput{"latte", 0u, std::nullopt, "latte", 2, 900, false, false, false}));
  EXPECT_EQ(got[1].amount_minor, 1200);  // the combo's total, one entry for its picks
  EXPECT_TRUE(got[1].combo);
  EXPECT_EQ(got[2].amount_minor, 1500);  // before its deal cut
  EXPECT_TRUE(got[2].in_deal);
}

}  // namespace
}  // namespace velto::cart
