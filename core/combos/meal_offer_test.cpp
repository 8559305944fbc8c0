/*
 * Checks meal offers and drafts on the fixture's burger menu at its noon context, from prices and
 * texts to fallbacks, sale windows and the picks a draft starts with. Each test builds its own
 * menu `m`, so it may edit the combo definitions in place and ask again through `m.view()` without
 * touching the other tests.
 */
#include "core/combos/meal_offer.h"

#include <gtest/gtest.h>

#include "core/combos/combo_test_fixture.h"

namespace velto::combos {
namespace {

using test::noon;

class MealOfferTest : public ::testing::Test {
 protected:
  test::BurgerMenu m;
};

TEST_F(MealOfferTest, AnItemIsOfferedItsMealWithTheOtherRequiredSlotsNamed) {
  const auto offer = meal_offer_for(m.view(), "burger", {}, noon(), "en");
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->combo_id, "meal");
  EXPECT_EQ(offer->slot_id, "main");
  EXPECT_EQ(offer->combo_name, "Burger meal");
  EXPECT_EQ(offer->with_slots, "with Side + Drink");
  EXPECT_EQ(offer->upgrade_price_minor, 8000 - 5000);  // the cola's included size costs nothing more
  // Savings are signed: the parts cost 7500 apart against 8000 as a meal, so -500 is expected and
  // the offer is still made.
  EXPECT_EQ(offer->savings_minor, 5000 + 1500 + 1000 - 8000);

  // No other required slot: an empty text.
  m.combos[0].slots[1].min = 0;
  m.combos[0].slots[2].min = 0;
  EXPECT_EQ(meal_offer_for(m.view(), "burger", {}, noon(), "en")->with_slots, "");
}

TEST_F(MealOfferTest, ASelectionTheMealRefusesFallsBackToThePlainItem) {
  ItemSelectionPick odd{.addons = {{"no-such-addon", 1}}};
  EXPECT_EQ(meal_offer_for_selection(m.view(), "burger", odd, noon(), "en"), std::nullopt);
  EXPECT_EQ(meal_offer_for(m.view(), "burger", odd, noon(), "en"),
            meal_offer_for_selection(m.view(), "burger", std::nullopt, noon(), "en"));
  // The equality above would also hold if both calls gave none, so this check proves that the
  // fallback really found an offer.
  EXPECT_TRUE(meal_offer_for(m.view(), "burger", odd, noon(), "en"));
  EXPECT_EQ(meal_offer_for(m.view(), "cola", {}, noon(), "en"), std::nullopt);  // no meal reference
}

TEST_F(MealOfferTest, AMealOutsideItsWindowIsNeitherOfferedNorDrafted) {
  rules::Window breakfast;
  breakfast.starts_at = "07:00";
  breakfast.ends_at = "10:00";
  m.combos[0].windows = {breakfast};
  EXPECT_EQ(meal_offer_for(m.view(), "burger", {}, noon(), "en"), std::nullopt);
  // A closed window reads like an item without a slot: the same validation error with an empty
  // field.
  EXPECT_EQ(meal_draft_for_selection(m.view(), "burger", {}, 1, std::nullopt, std::nullopt, noon(), "en").error(),
            VeltoError::validation("", "That combo has no slot for this item."));
}

TEST_F(MealOfferTest, ADraftStartsWithTheItemPickedAndLeavesOpenChoicesOpen) {
  // Quantity 0 is raised to 1, and the "ONE_SIZE" label is dropped, so the side pick expected
  // below has no size.
  const auto draft = meal_draft_for_selection(m.view(), "fries", {.size_label = "ONE_SIZE", .notes = "salt"}, 0,
                                              "quick", "key-1", noon(), "en");
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->combo_id, "meal");
  EXPECT_EQ(draft->line_key, "key-1");
  EXPECT_EQ(draft->quantity, 1);
  EXPECT_EQ(draft->notes, "quick");
  // Main has its one candidate; Drink has two and stays open; the fries fill Side.
  ASSERT_EQ(draft->picks.size(), 2u);
  EXPECT_EQ(draft->picks[0].menu_item_id, "burger");
  EXPECT_EQ(draft->picks[1],
            (ComboPickInput{.slot_id = "side", .menu_item_id = "fries", .quantity = 1, .notes = "salt"}));
}

}  // namespace
}  // namespace velto::combos
