#include "core/combos/combo_texts.h"

#include <gtest/gtest.h>

#include "core/text/catalog.h"

namespace velto::combos {
namespace {

// The tests' own wording; the real texts are the text catalog's.
text::ScopedTextTable::Texts english_texts() {
  return {{"combo.pick_optional", "Optional"},
          {"combo.pick_up_to_one", "up to {count}"},
          {"combo.pick_up_to_other", "up to {count} items"},
          {"combo.pick_n_one", "Pick {count}"},
          {"combo.pick_n_other", "Pick {count} ({count})"},
          {"combo.pick_range", "Pick {min} to {max}"},
          {"combo.choice_not_allowed", "Not a choice"},
          {"combo.slot_too_few", "Pick at least {min} for {slot}"},
          {"combo.slot_too_many", "Pick at most {max} for {slot}"},
          {"combo.item_unavailable", "{item} is off"},
          {"combo.pick_choice_required", "Choose {group} for {item}"},
          {"order.addon_milk_type", "Milk"},
          {"order.addon_other", "Options"}};
}

class ComboTextsTest : public ::testing::Test {
 protected:
  text::ScopedTextTable texts{english_texts(), {{"combo.pick_n_two", "\u0627\u062b\u0646\u0627\u0646"}}};
};

TEST_F(ComboTextsTest, SlotLabelsByMinAndMax) {
  EXPECT_EQ(slot_label("en", 0, 2), "Optional \u00b7 up to 2 items");
  EXPECT_EQ(slot_label("en", 0, 1), "Optional \u00b7 up to 1");
  EXPECT_EQ(slot_label("en", 2, 2), "Pick 2 (2)");  // every occurrence replaced
  EXPECT_EQ(slot_label("en", 1, 1), "Pick 1");
  EXPECT_EQ(slot_label("ar", 2, 2), "\u0627\u062b\u0646\u0627\u0646");
  EXPECT_EQ(slot_label("en", 1, 3), "Pick 1 to 3");
}

TEST_F(ComboTextsTest, EachViolationHasItsCodeAndText) {
  using K = rules::ComboViolationKind;
  struct Case {
    rules::ComboViolation violation;
    std::string_view code;
    const char* text;
  };
  const Case cases[] = {
      {{.kind = K::unknown_slot, .slot_id = "x"}, "COMBO_CHOICE_NOT_ALLOWED", "Not a choice"},
      {{.kind = K::not_a_choice, .slot_id = "s", .item_id = "i"}, "COMBO_CHOICE_NOT_ALLOWED", "Not a choice"},
      {{.kind = K::too_few, .slot_id = "s", .limit = 2, .count = 1}, "COMBO_SLOT_TOO_FEW",
       "Pick at least 2 for Drink"},
      {{.kind = K::bad_quantity, .slot_id = "s"}, "COMBO_SLOT_TOO_FEW", "Pick at least 1 for Drink"},
      {{.kind = K::too_many, .slot_id = "s", .limit = -3, .count = 4}, "COMBO_SLOT_TOO_MANY",
       "Pick at most -3 for Drink"},
      {{.kind = K::item_unavailable, .item_id = "i"}, "COMBO_ITEM_UNAVAILABLE", "Cola is off"},
      {{.kind = K::out_of_range, .item_id = "i"}, "COMBO_ITEM_UNAVAILABLE", "Cola is off"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(violation_code(c.violation.kind), c.code) << c.text;
    EXPECT_EQ(violation_text("en", c.violation, "Drink", "Cola"), c.text);
  }
  // A slot that can not be found gives an empty name, and the text is still given.
  EXPECT_EQ(violation_text("en", {.kind = K::too_few, .slot_id = "gone", .limit = 1}, "", ""), "Pick at least 1 for ");
}

TEST_F(ComboTextsTest, NeedsNameTheGroupByItsTypeWhenNamedLikeIt) {
  EXPECT_EQ(group_need_label("en", "Syrups", std::nullopt), "Syrups");
  EXPECT_EQ(group_need_label("en", "milk_type", "milk_type"), "Milk");
  EXPECT_EQ(group_need_label("en", "sauce", "sauce"), "Options");  // no "order.addon_sauce" text
  EXPECT_EQ(group_need_label("en", "Milk", "milk_type"), "Milk");
  EXPECT_EQ(pick_choice_required_text("en", "Milk", "Latte"), "Choose Milk for Latte");
}

}  // namespace
}  // namespace velto::combos
