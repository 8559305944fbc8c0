/*
 * Checks combo_quote, combo_detail and combo_one_tap_draft on a small menu whose combo "meal" has
 * a base price of 8000. GoogleTest builds a new fixture for each test, so a test may edit m.combos
 * freely before taking a view. The quote tests show that a bad or partial draft still yields a
 * quote with a code and a text, while an unknown combo yields an error. The last two change the
 * combo's slots and check the listed choices and the one-tap draft.
 */
#include "core/combos/combo_sheet.h"

#include <gtest/gtest.h>

#include "core/combos/combo_test_fixture.h"

namespace velto::combos {
namespace {

using test::noon;

class ComboSheetTest : public ::testing::Test {
 protected:
  test::BurgerMenu m;

  // Unwraps the result with value(), so it suits only calls that give a quote; the check of an
  // unknown combo calls combo_quote itself to read the error.
  ComboQuoteView quote(const std::vector<ComboPickInput>& picks, std::int64_t qty = 1) {
    return combo_quote(m.view(), "meal", picks, qty, "en").value();
  }
};

ComboPickInput pick(std::string slot, std::string item, std::int64_t qty = 1,
                    std::optional<std::string> size = std::nullopt) {
  return {.slot_id = std::move(slot), .menu_item_id = std::move(item), .size_label = std::move(size), .quantity = qty};
}

TEST_F(ComboSheetTest, ACompleteDraftIsPricedByTheComboRules) {
  // Cola in L adds the 300 listed on the drink slot's category choice, not the 400 between its two
  // sizes: 8000 + 300 = 8300, and 2 x 8300 = 16600.
  const auto q = quote({pick("main", "burger"), pick("side", "fries"), pick("drink", "cola", 1, "L")}, 2);
  EXPECT_TRUE(q.complete);
  EXPECT_EQ(q.code, std::nullopt);
  EXPECT_EQ(q.base_price_minor, 8000);
  EXPECT_EQ(q.surcharges_minor, 300);  // the listed size surcharge of L
  EXPECT_EQ(q.unit_price_minor, 8300);
  EXPECT_EQ(q.line_total_minor, 16600);
  EXPECT_EQ(q.extras_minor, 0);
  // Savings cover the whole line, so the difference for one combo is doubled; it is negative when
  // the separate items cost less than 8300.
  EXPECT_EQ(q.savings_minor, 2 * (q.a_la_carte_minor - 8300));
}

TEST_F(ComboSheetTest, EveryProblemIsACodeAndATextInsideTheQuote) {
  struct Case {
    std::vector<ComboPickInput> picks;
    const char* code;
    const char* message;
  };
  // Fries are on the menu but no choice of Main, and ghost is not on the menu; both give the same
  // code. A pick of quantity 0 reads as too few, with a minimum of 1. The last case leaves Main,
  // Side and Drink empty too, so an unknown slot is reported ahead of unfilled ones.
  const Case cases[] = {
      {{pick("main", "burger"), pick("side", "fries")}, "COMBO_SLOT_TOO_FEW", "Choose at least 1 for Drink."},
      {{pick("main", "burger"), pick("side", "fries"), pick("drink", "cola"), pick("drink", "water")},
       "COMBO_SLOT_TOO_MANY", "Choose at most 1 for Drink."},
      {{pick("main", "fries"), pick("side", "fries"), pick("drink", "cola")}, "COMBO_CHOICE_NOT_ALLOWED",
       "That item can't be chosen here."},
      {{pick("main", "burger"), pick("side", "fries", 0), pick("drink", "cola")}, "COMBO_SLOT_TOO_FEW",
       "Choose at least 1 for Side."},
      {{pick("main", "ghost"), pick("side", "fries"), pick("drink", "cola")}, "COMBO_CHOICE_NOT_ALLOWED",
       "That item can't be chosen here."},
      {{pick("nowhere", "burger")}, "COMBO_CHOICE_NOT_ALLOWED", "That item can't be chosen here."},
  };
  for (const Case& c : cases) {
    const auto q = quote(c.picks);
    EXPECT_FALSE(q.complete) << c.message;
    EXPECT_EQ(q.code, c.code) << c.message;
    EXPECT_EQ(q.message, c.message);
  }
  ComboPickInput unknown_addon = pick("main", "burger");
  // The burger is an allowed choice, so an add-on that can not be found makes the item
  // unavailable, and the message names the item.
  unknown_addon.addons = {{"no-such-addon", 1}};
  const auto q = quote({unknown_addon, pick("side", "fries"), pick("drink", "cola")});
  EXPECT_EQ(q.code, "COMBO_ITEM_UNAVAILABLE");
  EXPECT_EQ(q.message, "Burger isn't available right now.");
  EXPECT_EQ(combo_quote(m.view(), "gone", {}, 1, "en").error(), VeltoError::validation("", "This combo isn't available right now."));
}

TEST_F(ComboSheetTest, PartialDraftsArePricedAsFarAsTheyGo) {
  // Empty draft: the relaxed check prices no picks.
  const auto empty = quote({}, 3);
  // With nothing picked the a la carte side counts as 0, so savings are 3 x (0 - 8000) = -24000.
  // Main is named because it is the first unfilled slot.
  EXPECT_EQ(empty, (ComboQuoteView{.base_price_minor = 8000, .unit_price_minor = 8000, .line_total_minor = 24000,
                                   .savings_minor = -24000, .code = "COMBO_SLOT_TOO_FEW",
                                   .message = "Choose at least 1 for Main."}));
  // A pick of an item off the menu: base price only.
  const auto off = quote({pick("main", "ghost")}, 2);
  // Unlike for the empty draft, savings_minor is left at its default here; 2 x (0 - 8000) = -16000
  // is not expected.
  EXPECT_EQ(off, (ComboQuoteView{.base_price_minor = 8000, .unit_price_minor = 8000, .line_total_minor = 16000,
                                 .code = "COMBO_CHOICE_NOT_ALLOWED", .message = "That item can't be chosen here."}));
  // Quantity 0: the line total counts one combo, the savings none.
  const auto zero = quote({pick("main", "burger"), pick("side", "fries"), pick("drink", "cola")}, 0);
  EXPECT_EQ(zero.line_total_minor, zero.unit_price_minor);
  EXPECT_EQ(zero.savings_minor, 0);
}

TEST_F(ComboSheetTest, DetailListsEachCandidateOnceWithItsSizesAndLabels) {
  m.combos[0].slots[2].choices.push_back(test::item_choice("tea"));  // inactive, listed in choice names
  m.combos[0].slots[2].choice_names.emplace_back("tea", "tea (listed)");
  m.combos[0].slots[2].choices.push_back(test::item_choice("gone"));  // not listed: not shown
  m.combos[0].slots[2].choices.push_back(test::item_choice("cola"));  // already shown through the category
  m.combos[0].slots[1].min = 0;
  m.combos[0].slots[1].max = 2;
  const auto d = combo_detail(m.view(), "meal", noon(), "en");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->name, "Burger meal");
  EXPECT_EQ(d->description, "A burger, fries and a drink");
  EXPECT_TRUE(d->sellable);
  // An unedited menu, without the second choice of cola added above, takes the surcharge of 300
  // that the category choice lists for L.
  const auto plain = combo_detail(test::BurgerMenu{}.view(), "meal", noon(), "en");
  EXPECT_EQ(plain->slots[2].choices[0].sizes,
            (std::vector<ComboSizeOption>{{"S", 1000, 0, true}, {"L", 1400, 300, false}}));
  EXPECT_FALSE(d->fixed);
  EXPECT_EQ(d->slots[1].label, "Optional \u00b7 Choose up to 2 items");
  EXPECT_EQ(d->slots[0].label, "Choose 1 item");
  const auto& drinks = d->slots[2].choices;
  ASSERT_EQ(drinks.size(), 3u);
  EXPECT_EQ(drinks[0].item_id, "cola");
  EXPECT_EQ(drinks[0].price_minor, 1000);
  EXPECT_EQ(drinks[0].included_size_label, "S");
  // Shown once; its matching choice is the one naming it, which lists no size surcharge: L costs
  // its price difference.
  EXPECT_EQ(drinks[0].sizes, (std::vector<ComboSizeOption>{{"S", 1000, 0, true}, {"L", 1400, 400, false}}));
  EXPECT_EQ(drinks[1].item_id, "water");
  EXPECT_EQ(drinks[1].sizes, std::vector<ComboSizeOption>{});  // one size only
  EXPECT_EQ(drinks[2], (ComboChoiceDetail{.item_id = "tea", .item_name = "tea (listed)", .reason = "Unavailable"}));

  SellContext closed = noon();
  closed.sell.pos = false;
  EXPECT_EQ(combo_detail(m.view(), "meal", closed, "en")->reason, "Combos are switched off on the till at this branch.");
  EXPECT_EQ(combo_detail(m.view(), "gone", noon(), "en"), std::nullopt);
}

TEST_F(ComboSheetTest, OneTapNeedsEverySlotFixedToOneItemOfOneSize) {
  EXPECT_EQ(combo_one_tap_draft(m.view(), "meal", noon(), "en"), std::nullopt);  // a category of drinks
  // Water has no sizes, so with the drink slot fixed to it each of the three slots has one
  // possible pick.
  m.combos[0].slots[2].choices = {test::item_choice("water")};
  const auto draft = combo_one_tap_draft(m.view(), "meal", noon(), "en");
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->picks.size(), 3u);
  EXPECT_EQ(draft->quantity, 1);
  // A fixed drink slot whose one item has two sizes opens the sheet.
  m.combos[0].slots[2].choices = {test::item_choice("cola")};
  EXPECT_EQ(combo_one_tap_draft(m.view(), "meal", noon(), "en"), std::nullopt);
}

}  // namespace
}  // namespace velto::combos
