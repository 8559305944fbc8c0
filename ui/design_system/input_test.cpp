/*
 * Pins down the field rules with literal inputs and results, from digit folding through the
 * per-kind filter and caret to amounts in both directions. The filter tests take their filters
 * from `field_kind_spec`, so they check the kind table together with the filtering code. The cases
 * share no state and can run in any order.
 */
#include "design_system/input.h"

#include <gtest/gtest.h>

namespace velto::ui {
namespace {

// Folding is called directly here, so these results do not depend on any kind's filter.
TEST(DigitFolding, MapsBothArabicIndicSetsAndTheSeparators) {
  EXPECT_EQ(fold_digits(u"\u0661\u0662\u066B\u0665"), "12.5");
  EXPECT_EQ(fold_digits(u"\u06F0\u06F9"), "09");
  EXPECT_EQ(fold_digits(u"1\u066C000"), "1000");
  // A surrogate pair (U+1F600) stays one untouched code point.
  EXPECT_EQ(fold_digits(u"a\U0001F600\u0663"), QString::fromUtf16(u"a\U0001F600" u"3"));
}

TEST(FieldFilter, KeepsWhatEachKindAllows) {
  struct Case {
    FieldKind kind;
    QString typed;
    QString shown;
  };
  // The text and name rows prove that unfiltered kinds leave even Arabic-Indic digits and markup
  // characters alone.
  const Case cases[] = {
      {FieldKind::decimal, "\u0661\u0662\u066B\u0665", "12.5"},
      {FieldKind::decimal, "12.3.4", "12.34"},
      {FieldKind::code, "ab-12x", "AB-12X"},
      {FieldKind::digits, "ab-12x", "12"},
      {FieldKind::pin, "12a34", "1234"},
      {FieldKind::phone, "+20 (10) 1-2x", "+20 (10) 1-2"},
      {FieldKind::date, "2025/01-02 x", "2025/01-02"},
      {FieldKind::decimal, "1\u066C000", "1000"},
      {FieldKind::text, "\u0661\u0662", "\u0661\u0662"},
      {FieldKind::name, "<img src=x>", "<img src=x>"},
  };
  for (const Case& c : cases) {
    const FilteredEdit e = filter_edit(c.typed, static_cast<int>(c.typed.size()), field_kind_spec(c.kind).filter);
    EXPECT_EQ(e.text, c.shown) << c.typed.toStdString();
    // `changed` must be true exactly when the shown text differs from the typed text.
    EXPECT_EQ(e.changed, c.shown != c.typed);
  }
}

TEST(FieldFilter, KeepsTheCaretsDistanceFromTheEnd) {
  const DigitsFilter digits = field_kind_spec(FieldKind::digits).filter;
  // "1x23" with the caret after "x": one dropped character before the caret moves it back by one.
  EXPECT_EQ(filter_edit(u"1x23", 2, digits).caret, 1);
  // Both characters are dropped, so the raw position is 0 + 0 - 2 = -2 before clamping.
  EXPECT_EQ(filter_edit(u"xx", 0, digits).caret, 0);       // clamped at 0
  EXPECT_EQ(filter_edit(u"123", 1, digits).caret, 1);      // unchanged edit keeps its caret
  EXPECT_FALSE(filter_edit(u"123", 1, digits).changed);
}

TEST(AmountParsing, ReadsDecimalDigitsExactlyAndRoundsHalfAwayFromZero) {
  struct Case {
    QString text;
    std::optional<std::int64_t> minor;
  };
  // Covers both sides of each limit: a third decimal of 5 rounds up while a 4 does not, and 13
  // whole digits pass while 14 fail. The sixteen-character "0000000000000001" passes because only
  // its last digit is significant.
  const Case cases[] = {
      {"1.005", 101},
      {"0.285", 29},
      {"1.239", 124},
      {"1.2349", 123},
      {"12.5", 1250},
      {"12.", 1200},
      {".5", 50},
      {"EGP 1,234.50", 123450},
      {"9999999999999.99", 999999999999999},
      {"0000000000000001", 100},
      {"10000000000000", std::nullopt},  // 14 whole digits are not taken
      {"99999999999999999999", std::nullopt},
      {"1.2.3", std::nullopt},
      {".", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_minor(c.text), c.minor) << c.text.toStdString();
  EXPECT_EQ(text_to_minor(u""), 0);
  // A refused amount reads as 0 here, the same as empty text.
  EXPECT_EQ(text_to_minor(u"10000000000000"), 0);
  // A lone point holds no digit, so it counts as nothing typed.
  EXPECT_EQ(amount_text_to_minor(u"."), std::nullopt);
  EXPECT_EQ(amount_text_to_minor(u""), std::nullopt);
  EXPECT_EQ(amount_text_to_minor(u"12.5"), 1250);
}

TEST(AmountParsing, WritesTheFieldTextForAnAmount) {
  EXPECT_EQ(minor_to_text(std::nullopt), "");
  EXPECT_EQ(minor_to_text(0), "");
  EXPECT_EQ(minor_to_text(1500), "15");
  EXPECT_EQ(minor_to_text(1250), "12.50");
  EXPECT_EQ(minor_to_text(5), "0.05");
  // The smallest 64-bit value exercises the unsigned negation; signed negation would overflow.
  EXPECT_EQ(minor_to_text(std::numeric_limits<std::int64_t>::min()), "-92233720368547758.08");
}

TEST(FieldKinds, NamedKindsCarryTheirRows) {
  EXPECT_EQ(field_kind_from_name(u"pin"), FieldKind::pin);
  EXPECT_EQ(field_kind_from_name(u"nonsense"), FieldKind::text);
  const FieldKindSpec& pin = field_kind_spec(FieldKind::pin);
  EXPECT_TRUE(pin.obscured && pin.needs_done_bar && pin.forces_ltr);
  // Code and password each differ from pin in one of these flags, so the checks would notice some
  // rows put in the wrong place.
  EXPECT_FALSE(field_kind_spec(FieldKind::code).needs_done_bar);
  EXPECT_TRUE(field_kind_spec(FieldKind::password).obscured);
  EXPECT_FALSE(field_kind_spec(FieldKind::password).forces_ltr);
}

}  // namespace
}  // namespace velto::ui
