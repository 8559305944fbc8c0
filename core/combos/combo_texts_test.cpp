/*
 * Compares slot labels, violation texts and group names as whole strings in English and, for
 * plurals, Arabic. The expected wording comes from the text catalog, so a change of wording there
 * needs the same change here.
 */
#include "core/combos/combo_texts.h"

#include <gtest/gtest.h>

#include "core/text/catalog.h"

namespace velto::combos {
namespace {

TEST(ComboTextsTest, SlotLabelsByMinAndMax) {
  EXPECT_EQ(slot_label("en", 0, 2), "Optional \u00b7 Choose up to 2 items");
  EXPECT_EQ(slot_label("en", 0, 1), "Optional \u00b7 Choose up to 1 item");
  EXPECT_EQ(slot_label("en", 2, 2), "Choose 2 items");
  EXPECT_EQ(slot_label("en", 1, 1), "Choose 1 item");
  // Arabic has its own form for two, which holds no number here, so a text without "{count}" has
  // to pass through unchanged; five takes a plural form with the digit.
  EXPECT_EQ(slot_label("ar", 2, 2), "اختر صنفين");
  EXPECT_EQ(slot_label("ar", 5, 5), "اختر 5 أصناف");
  EXPECT_EQ(slot_label("en", 1, 3), "Choose 1 to 3");
}

TEST(ComboTextsTest, EachViolationHasItsCodeAndText) {
  using K = rules::ComboViolationKind;
  struct Case {
    rules::ComboViolation violation;
    std::string_view code;
    const char* text;
  };
  // The bad_quantity case sets no limit and still asks for 1. The limit of -3 shows that a number
  // is written as it stands, and count does not appear in the expected texts.
  const Case cases[] = {
      {{.kind = K::unknown_slot, .slot_id = "x"}, "COMBO_CHOICE_NOT_ALLOWED", "That item can't be chosen here."},
      {{.kind = K::not_a_choice, .slot_id = "s", .item_id = "i"}, "COMBO_CHOICE_NOT_ALLOWED", "That item can't be chosen here."},
      {{.kind = K::too_few, .slot_id = "s", .limit = 2, .count = 1}, "COMBO_SLOT_TOO_FEW",
       "Choose at least 2 for Drink."},
      {{.kind = K::bad_quantity, .slot_id = "s"}, "COMBO_SLOT_TOO_FEW", "Choose at least 1 for Drink."},
      {{.kind = K::too_many, .slot_id = "s", .limit = -3, .count = 4}, "COMBO_SLOT_TOO_MANY",
       "Choose at most -3 for Drink."},
      {{.kind = K::item_unavailable, .item_id = "i"}, "COMBO_ITEM_UNAVAILABLE", "Cola isn't available right now."},
      {{.kind = K::out_of_range, .item_id = "i"}, "COMBO_ITEM_UNAVAILABLE", "Cola isn't available right now."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(violation_code(c.violation.kind), c.code) << c.text;
    EXPECT_EQ(violation_text("en", c.violation, "Drink", "Cola"), c.text);
  }
  // A slot that can not be found gives an empty name, and the text is still given.
  EXPECT_EQ(violation_text("en", {.kind = K::too_few, .slot_id = "gone", .limit = 1}, "", ""), "Choose at least 1 for .");
}

TEST(ComboTextsTest, NeedsNameTheGroupByItsTypeWhenNamedLikeIt) {
  EXPECT_EQ(group_need_label("en", "Syrups", std::nullopt), "Syrups");
  EXPECT_EQ(group_need_label("en", "milk_type", "milk_type"), "Milk");
  EXPECT_EQ(group_need_label("en", "sauce", "sauce"), "Options");  // no "order.addon_sauce" text
  // The name differs from the type, so it is returned unchanged; the result equals the catalog's
  // "Milk" above but needs no look-up.
  EXPECT_EQ(group_need_label("en", "Milk", "milk_type"), "Milk");
  EXPECT_EQ(pick_choice_required_text("en", "Milk", "Latte"), "Choose Milk for Latte.");
}

}  // namespace
}  // namespace velto::combos
