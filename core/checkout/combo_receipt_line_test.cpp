/*
 * Checks the printed lines for plain lines, combos and extreme quantities, using hand-built order
 * lines and no store. Whole PrintLine values are compared where possible, so a field left out of
 * an expected value must keep its default. The headings rest on the English text catalog, so
 * rewording "combo.in_combo" there changes what these tests expect.
 */
#include "core/checkout/combo_receipt_line.h"

#include <gtest/gtest.h>

#include "core/text/catalog.h"

namespace velto::checkout {
namespace {

// Notes default to absent, which is a different input from a blank note; both cases are used
// below.
cart::StoredPick pick(std::string name, std::int64_t qty, std::optional<std::string> notes = std::nullopt) {
  cart::StoredPick p;
  p.name = std::move(name);
  p.qty = qty;
  p.notes = std::move(notes);
  return p;
}

class ComboReceiptLineTest : public ::testing::Test {
 protected:
};

TEST_F(ComboReceiptLineTest, APlainLinePrintsItselfWithItsJoinedNotes) {
  PrintableOrderLine line{.name = "Latte",
                          .addons = {{"a1", "Shot", 50, 1}, {"a2", "Syrup", 30, 3}},
                          .optionals = {{"o1", "Lid", 0}},
                          .notes = "  hot ",
                          .extra_notes = "to go",
                          .size_label = "L",
                          .quantity = 2,
                          .kind = "item"};
  const std::vector<PrintLine> want = {
      {.name = "Latte", .qty = 2, .size_label = "L", .modifiers = {"Shot", "Syrup x3", "Lid"},
       .note = "hot \u2014 to go"}};
  EXPECT_EQ(combo_receipt_line(line, "en"), want);
  // A blank first note must leave no joiner in front of the second.
  line.notes = " ";
  EXPECT_EQ(order_print_line(line).note, "to go");
  line.extra_notes = std::nullopt;
  EXPECT_EQ(order_print_line(line).note, std::nullopt);
}

TEST_F(ComboReceiptLineTest, AComboPrintsOneLinePerPickUnderItsHeading) {
  cart::StoredPick burger = pick("Burger", 2, " no onion ");
  burger.addons = {{"a", "Cheese", 100, 2}};
  burger.size_label = "double";
  // The spaces around the name test the trimming in the heading, and the pick with quantity 0
  // tests the floor of 1.
  PrintableOrderLine line{.name = " Meal ", .notes = "table 4", .quantity = 3, .kind = "combo",
                          .picks = {burger, pick("Fries", 0)}};
  // Quantities are 2 * 3 = 6 and 1 * 3 = 3. Burger puts its own note before the line's, while
  // Fries has none and takes the line's alone.
  const std::vector<PrintLine> want = {
      {.name = "Burger", .qty = 6, .size_label = "double", .modifiers = {"Cheese x2"},
       .note = "no onion \u2014 table 4", .combo_label = "In Meal"},
      {.name = "Fries", .qty = 3, .note = "table 4", .combo_label = "In Meal"},
  };
  EXPECT_EQ(combo_receipt_line(line, "en"), want);

  // Without a line note a pick keeps its own note, trimmed (a blank one is none); a combo without
  // picks prints nothing.
  line.notes = std::nullopt;
  line.picks[1].notes = "  ";
  EXPECT_EQ(combo_receipt_line(line, "en")[0].note, "no onion");
  EXPECT_EQ(combo_receipt_line(line, "en")[1].note, std::nullopt);
  line.picks.clear();
  EXPECT_TRUE(combo_receipt_line(line, "en").empty());
}

TEST_F(ComboReceiptLineTest, AHugePickQuantityIsHeldAtTheMaximum) {
  const PrintableOrderLine line{.name = "Meal", .quantity = INT64_MAX, .kind = "combo",
                                .picks = {pick("Fries", INT64_MAX)}};
  // The product of the two maxima is just under 2^126, which fits in 128 bits and is then cut to
  // the 64-bit maximum.
  EXPECT_EQ(combo_receipt_line(line, "en")[0].qty, INT64_MAX);
}

}  // namespace
}  // namespace velto::checkout
