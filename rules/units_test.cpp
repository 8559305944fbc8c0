/*
 * Checks conversion, name lookup, error contents and unit listing through the public functions
 * only. Errors are compared as whole values, so a field filled in by mistake fails a test as much
 * as a wrong one does.
 */
#include "rules/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velto::rules {
namespace {

TEST(Units, ConvertsWithinAKind) {
  struct Case {
    double quantity;
    const char* from;
    const char* to;
    double expected;
  };
  // 0.4 g falls below half a thousandth of a kg and becomes 0, while 2.5 g and -2.5 g sit on the
  // half and go away from zero. Converting kg to kg still rounds to three decimals.
  const Case cases[] = {
      {250, "g", "kg", 0.25},  {1.5, "l", "ml", 1500}, {1, "g", "kg", 0.001},    {0.4, "g", "kg", 0},
      {2.5, "g", "kg", 0.003}, {3, "pcs", "pcs", 3},   {30, "ml", "l", 0.03},    {1, " KG ", "g", 1000},
      {2, "Kg", "G", 2000},    {-2.5, "g", "kg", -0.003}, {0.1234567, "kg", "kg", 0.123},
  };
  for (const Case& c : cases) {
    auto r = convert_unit_quantity(c.quantity, c.from, c.to);
    ASSERT_TRUE(r) << c.from << "->" << c.to;
    EXPECT_DOUBLE_EQ(*r, c.expected) << c.quantity << " " << c.from << "->" << c.to;
  }
  // Infinity passes through the rounding as a value, not an error.
  auto inf = convert_unit_quantity(std::numeric_limits<double>::infinity(), "g", "kg");
  ASSERT_TRUE(inf);
  EXPECT_TRUE(std::isinf(*inf));
}

TEST(Units, NamesUnitsAfterTrimmingAndAsciiLowering) {
  EXPECT_EQ(unit_kind("kg")->kind, "mass");
  EXPECT_EQ(unit_kind("\u00a0L\u3000")->kind, "volume");
  EXPECT_EQ(unit_kind("\tPcs\n")->factor, 1);
  // U+212A is the Kelvin sign, which full Unicode lowering would turn into "k"; ASCII lowering
  // leaves it unknown.
  for (const char* none : {"kgs", "gram", "", "  ", "k g", "\u212Ag"}) EXPECT_FALSE(unit_kind(none)) << none;
}

TEST(Units, ReportsUnknownAndMismatchedUnits) {
  EXPECT_EQ(convert_unit_quantity(3, "pcs", "g").error(),
            (UnitError{UnitErrorKind::kind_mismatch, "pcs", "g", "count", "mass"}));
  // The members left out are empty, so equality also requires no target text or kinds here.
  EXPECT_EQ(convert_unit_quantity(1, "cup", "ml").error(), (UnitError{UnitErrorKind::unknown_unit, "cup"}));
  EXPECT_EQ(convert_unit_quantity(1, "ml", "cup").error(), (UnitError{UnitErrorKind::unknown_unit, "cup"}));
  EXPECT_EQ(convert_unit_quantity(1, "cup", "oz").error(), (UnitError{UnitErrorKind::unknown_unit, "cup"}));
  // The texts travel as given, untrimmed.
  EXPECT_EQ(convert_unit_quantity(1, " ML ", "kg").error(),
            (UnitError{UnitErrorKind::kind_mismatch, " ML ", "kg", "volume", "mass"}));
}

TEST(Units, ListsUnitsOfTheSameKind) {
  using V = std::vector<std::string>;
  EXPECT_EQ(units_of_same_kind(" ML"), (V{"ml", "l"}));
  EXPECT_EQ(units_of_same_kind("kg"), (V{"g", "kg"}));
  EXPECT_EQ(units_of_same_kind("Pcs"), (V{"pcs"}));
  // The leading space must survive, as an unknown text is not trimmed.
  EXPECT_EQ(units_of_same_kind(" box"), (V{" box"}));
}

}  // namespace
}  // namespace velto::rules
