/*
 * Checks build_receipt_lines against carts built in memory, with no store or fixture. A small
 * helper makes a plain item line, and each test then overwrites the fields it is about before
 * comparing the views that come back. Quantities, rewards and amounts are chosen so that a wrong
 * multiplier, a rounded division or a wrapped product gives a different number. The expected
 * labels are the catalog's real texts in English and Arabic, so a change of those texts shows up
 * here too.
 */
#include "core/checkout/receipt_lines.h"

#include <gtest/gtest.h>

#include <limits>

namespace velto::checkout {
namespace {

using api::ReceiptModifierView;

cart::CartLineView line(std::string name, std::int64_t qty, std::int64_t total) {
  cart::CartLineView l;
  l.name = std::move(name);
  l.qty = qty;
  l.line_total_minor = total;
  // A quantity of 0 would divide by zero, so the total itself stands in as the unit price: 900 at
  // quantity 0 gives 900.
  l.unit_price_minor = qty != 0 ? total / qty : total;
  l.kind = "item";
  return l;
}

TEST(ReceiptLinesTest, AddOnsOptionalsAndComboPartsAreMultipliedAsTheCustomerSeesThem) {
  cart::CartLineView combo = line("Breakfast", 3, 9000);
  combo.kind = "combo";
  combo.size_label = "";
  // The leading blank is followed by a no-break space (U+00A0), which a trim of ASCII blanks alone
  // would leave in the note.
  combo.notes = " \u00a0no onions\t";
  combo.deal_cut_minor = 250;
  combo.addons = {{"m", "Milk", 2, 500}, {"s", "Syrup", 0, 300}, {"x", "Shot", 1, 100}};
  combo.optionals = {{"o", "Lid", 20}};
  combo.parts = {{.slot_id = "s1",
                  .slot_name = "Drink",
                  .name = "Latte",
                  .size_label = "L",
                  .qty = 2,
                  .surcharge_minor = 50,
                  .addons = {{"m", "Milk", 2, 500}},
                  .optionals = {{"o", "Cup", 100}},
                  .notes = "  "},
                 {.slot_name = "", .name = "Bun", .size_label = "", .qty = 0, .notes = " warm "}};
  const auto out = build_receipt_lines(std::vector{combo}, {}, {}, "en");
  ASSERT_EQ(out.size(), 1u);
  const api::ReceiptLineView& v = out[0];
  EXPECT_EQ(v.name, "Breakfast");
  EXPECT_EQ(v.qty, 3);
  EXPECT_EQ(v.kind, "combo");
  EXPECT_EQ(v.unit_price_minor, 3000);
  EXPECT_EQ(v.deal_minor, 250);
  EXPECT_EQ(v.line_total_minor, 9000);
  EXPECT_FALSE(v.size_label.has_value());
  EXPECT_EQ(v.note, "no onions");
  // The line's own quantity does not enter its add-ons; a quantity below 2 counts as one.
  EXPECT_EQ(v.addons, (std::vector<ReceiptModifierView>{{"Milk \u00d72", 1000}, {"Syrup", 300}, {"Shot", 100}}));
  // The optional has no quantity to show and stays at 20, although the line is sold three times.
  EXPECT_EQ(v.optionals, (std::vector<ReceiptModifierView>{{"Lid", 20}}));
  ASSERT_EQ(v.parts.size(), 2u);
  EXPECT_EQ(v.parts[0].name, "Latte");
  // Two lattes in each of three combos make 6. That 6 then multiplies everything on the part:
  // surcharge 6 × 50 = 300, milk 2 × 6 × 500 = 6000, cup 6 × 100 = 600.
  EXPECT_EQ(v.parts[0].qty, 6);
  EXPECT_EQ(v.parts[0].slot_name, "Drink");
  EXPECT_EQ(v.parts[0].size_label, "L");
  EXPECT_EQ(v.parts[0].surcharge_minor, 300);
  EXPECT_EQ(v.parts[0].addons, (std::vector<ReceiptModifierView>{{"Milk \u00d72", 6000}}));
  EXPECT_EQ(v.parts[0].optionals, (std::vector<ReceiptModifierView>{{"Cup", 600}}));
  EXPECT_FALSE(v.parts[0].note.has_value());
  // The part's quantity of 0 counts as 1, times the three combos.
  EXPECT_EQ(v.parts[1].qty, 3);
  EXPECT_FALSE(v.parts[1].slot_name.has_value());
  EXPECT_FALSE(v.parts[1].size_label.has_value());
  EXPECT_EQ(v.parts[1].note, "warm");
  EXPECT_FALSE(v.reward_label.has_value());
  EXPECT_FALSE(v.staff_label.has_value());
}

// Traces the cover by hand: 900 ÷ 2 is 450 a unit, so three units would be 1350 and are capped at
// 900. 1000 ÷ 3 truncates to 333, which leaves 667. The last case shows that an entry of 0 units
// acts as no entry at all.
TEST(ReceiptLinesTest, RewardsAndStaffDrinks) {
  struct Case {
    const char* name;
    std::int64_t qty, total, units;
    std::int64_t want_total;
    std::optional<std::string> want_label;
  } cases[] = {
      {"one unit of two covers half", 2, 900, 1, 450, "Reward"},
      {"three units cover at most the line", 2, 900, 3, 0, "Reward \u00d73"},
      {"a line of quantity 0 keeps its total but shows the reward", 0, 900, 1, 900, "Reward"},
      {"the unit value truncates", 3, 1000, 1, 667, "Reward"},
      {"a negative total is never covered", 2, -400, 1, -400, "Reward"},
      {"no units, no reward", 2, 900, 0, 900, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = build_receipt_lines(std::vector{line("Tea", c.qty, c.total)}, {{0u, c.units}}, {}, "en");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].line_total_minor, c.want_total);
    EXPECT_EQ(out[0].reward_label, c.want_label);
  }

  // Rewards and staff drinks find their line by position; the first staff entry of a line wins.
  const auto out = build_receipt_lines(std::vector{line("A", 1, 100), line("B", 2, 600), line("C", 1, 50)},
                                       {{1u, 1}, {7u, 2}}, std::vector<cart::StaffDrinkLine>{{2, 1, 50, 40}, {2, 1, 50, 9}},
                                       "en");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].line_total_minor, 100);
  // One unit of B is worth 600 ÷ 2 = 300, so 300 stays to pay. The entry for position 7 matches no
  // line and is ignored.
  EXPECT_EQ(out[1].line_total_minor, 300);
  EXPECT_EQ(out[1].reward_label, "Reward");
  EXPECT_FALSE(out[1].staff_label.has_value());
  EXPECT_EQ(out[1].staff_comp_minor, 0);
  EXPECT_EQ(out[2].staff_label, "Staff drink");
  // Both staff entries name position 2; the comp is the first one's 40, neither the later 9 nor
  // the sum 49.
  EXPECT_EQ(out[2].staff_comp_minor, 40);
  // A reward for position 0 creates no line when the cart is empty.
  EXPECT_TRUE(build_receipt_lines({}, {{0u, 1}}, {}, "en").empty());

  // The labels are the sale's language's.
  const auto arabic = build_receipt_lines(std::vector{line("A", 2, 600), line("B", 1, 50)}, {{0u, 2}},
                                          std::vector<cart::StaffDrinkLine>{{1, 1, 50, 50}}, "ar");
  EXPECT_EQ(arabic[0].reward_label, "مكافأة ×2");
  EXPECT_EQ(arabic[1].staff_label, "مشروب موظفين");
}

TEST(ReceiptLinesTest, ProductsSaturateInsteadOfWrapping) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // The helper divides the total by the quantity, so one unit of this line is worth exactly 1.
  cart::CartLineView l = line("Big", kMax, kMax);
  l.addons = {{"a", "Gold", kMax, 2}, {"b", "Refund", 2, kMin}};
  l.parts = {{.name = "Part", .qty = kMax, .surcharge_minor = -3, .addons = {{"c", "Gold", 3, 0}},
              .optionals = {{"o", "Leaf", kMax}}}};
  const auto out = build_receipt_lines(std::vector{l}, {{0u, kMax}}, {}, "en");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].addons[0].price_minor, kMax);
  EXPECT_EQ(out[0].addons[1].price_minor, kMin);
  // The part's multiplier itself saturates first, and the amounts below are built on that capped
  // value: -3 times it runs past the lower limit, while a price of 0 still gives 0.
  EXPECT_EQ(out[0].parts[0].qty, kMax);
  EXPECT_EQ(out[0].parts[0].surcharge_minor, kMin);
  EXPECT_EQ(out[0].parts[0].addons[0].price_minor, 0);
  EXPECT_EQ(out[0].parts[0].optionals[0].price_minor, kMax);
  // The reward covers the largest value × 1, which equals the line total, so nothing is left to
  // pay.
  EXPECT_EQ(out[0].line_total_minor, 0);
  EXPECT_EQ(out[0].reward_label, "Reward \u00d79223372036854775807");
}

}  // namespace
}  // namespace velto::checkout
