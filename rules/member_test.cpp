/*
 * Checks the text rules for phone numbers, digits, member ids and order references by comparing
 * exact results. The larger rule sets sit in tables that a loop walks, streaming a text from the
 * row into the assertion so that a failing row can be found. The order tests also tie functions
 * together: a formatted reference must read back as the number that the direct display function
 * gives.
 */
#include "rules/member.h"

#include <gtest/gtest.h>

namespace velto::rules {
namespace {

struct PhoneCase {
  std::string input;
  std::optional<std::string> expected;
};

// A leading 00 comes off once, and the rest is not then read as a national number: 0001000000000
// becomes 01000000000 and keeps its zero. A single leading 0 gives way to 20, so 0100000000 turns
// into 20100000000, which has 11 digits under the mobile prefix 2010 and is refused, while
// 0220000000 turns into 20220000000 and passes.
TEST(NormalizePhoneTest, Table) {
  const PhoneCase cases[] = {
      {"01000000000", "201000000000"},
      {"+20 100 000 0000", "201000000000"},
      {"00201000000000", "201000000000"},
      {"1000000000", "201000000000"},
      // 01000000000 in Arabic-Indic and in Extended Arabic-Indic digits.
      {"\u0660\u0661\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660", "201000000000"},
      {"\u06F0\u06F1\u06F0\u06F0\u06F0\u06F0\u06F0\u06F0\u06F0\u06F0\u06F0", "201000000000"},
      {"0100000000", std::nullopt},
      {"0220000000", "20220000000"},
      {"447000000000", "447000000000"},
      {"0001000000000", "01000000000"},
      {"00", std::nullopt},
      {"", std::nullopt},
      {"123", std::nullopt},
      // Lengths after the rewrite: 10 and 15 pass, 9 and 16 do not.
      {"3000000000", "3000000000"},
      {"0300000000", "20300000000"},
      {"300000000", std::nullopt},
      {"300000000000000", "300000000000000"},
      {"3000000000000000", std::nullopt},
      // The four mobile prefixes must be exactly 12 digits; 2013 is not one of them.
      {"201000000000", "201000000000"},
      {"2010000000000", std::nullopt},
      {"20100000000", std::nullopt},
      {"2013000000000", "2013000000000"},
      {"2015000000000", std::nullopt},
      {"(010) 0000-0000", "201000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_phone(c.input), c.expected) << c.input;
  }
}

TEST(NormalizePhoneTest, InputLengthCountsCharactersBeforeDropping) {
  // 11 digits padded with spaces to exactly 32 characters is judged by its digits.
  std::string thirty_two = "01000000000" + std::string(21, ' ');
  EXPECT_EQ(normalize_phone(thirty_two), "201000000000");
  // The added space would be dropped as a non-digit, yet as the 33rd character it makes the input
  // too long.
  EXPECT_EQ(normalize_phone(thirty_two + " "), std::nullopt);
  // Characters, not bytes: 11 two-byte Arabic-Indic digits and 21 spaces are 32 characters.
  std::string arabic;
  for (int i = 0; i < 11; ++i) arabic += i == 1 ? "\u0661" : "\u0660";
  arabic += std::string(21, ' ');
  // 22 bytes of digits and 21 spaces make 43 bytes; at 32 or fewer, the next check could not tell
  // a character count from a byte count.
  EXPECT_GT(arabic.size(), 32u);
  EXPECT_EQ(normalize_phone(arabic), "201000000000");
  EXPECT_EQ(normalize_phone(arabic + "-"), std::nullopt);
}

// 0xD9 leads a two-byte UTF-8 sequence, so the last case shows that a broken sequence does not
// swallow the 4 after it. The literal is split there because the hex escape would otherwise take
// the 4 as another digit.
TEST(NormalizeDigitsTest, FoldsAndDrops) {
  EXPECT_EQ(normalize_digits("0123456789"), "0123456789");
  EXPECT_EQ(normalize_digits("abc +-()"), "");
  EXPECT_EQ(normalize_digits("\u0669\u06F8x7"), "987");
  // Digits of other scripts (Devanagari) and ill-formed bytes are dropped, not misread.
  EXPECT_EQ(normalize_digits("\u0967" "5\xD9" "4\xFF"), "54");
}

TEST(IsMemberIdTest, Table) {
  const std::string body22 = "abcdefghijABCDEFGHIJ-_";
  ASSERT_EQ(body22.size(), 22u);
  EXPECT_TRUE(is_member_id("M" + body22));
  EXPECT_TRUE(is_member_id("M0123456789012345678901"));
  EXPECT_FALSE(is_member_id("m" + body22));
  EXPECT_FALSE(is_member_id("M" + body22.substr(1)));
  EXPECT_FALSE(is_member_id("M" + body22 + "a"));
  for (char bad : {'+', '/', '='}) {
    std::string id = "M" + body22;
    // Overwriting one character keeps the M and the length of 23, so only the alphabet check can
    // refuse the id.
    id[5] = bad;
    EXPECT_FALSE(is_member_id(id)) << id;
  }
  // 23 bytes, but one character is not ASCII.
  EXPECT_FALSE(is_member_id("M\u00E9" + body22.substr(2)));
}

TEST(OrderRefTest, FormatAndDisplay) {
  EXPECT_EQ(format_order_ref("BR1", "250114", "K7Q", 7), "BR1-250114-K7Q-0007");
  EXPECT_EQ(format_order_ref("BR1", "250114", "K7Q", 12345), "BR1-250114-K7Q-12345");
  EXPECT_EQ(format_order_ref("BR1", "250114", "K7Q", 0), "BR1-250114-K7Q-0000");
  EXPECT_EQ(format_order_ref("BR1", "250114", "K7Q", 10000), "BR1-250114-K7Q-10000");
  EXPECT_EQ(display_order_number("K7Q", 7), "K7Q-7");
  EXPECT_EQ(display_order_number("", 7), "7");
  EXPECT_EQ(display_order_number("K7Q", -3), "K7Q--3");
}

TEST(OrderRefTest, DisplayNumberFromReference) {
  struct Case {
    std::optional<std::string> ref;
    std::int64_t number;
    std::string expected;
  };
  // The suffix starts at the first tilde and its hyphens separate no fields, so A-B survives whole
  // and ~~x keeps its second tilde. An empty suffix, a sequence under four digits or a hyphen
  // inside the branch code leaves only the plain number.
  const Case cases[] = {
      {"BR1-250114-K7Q-0007", 7, "K7Q-7"},
      {"BR1-250114-K7Q-0007~R2", 7, "K7Q-7~R2"},
      {"BR1-250114-K7Q-0007~A-B", 7, "K7Q-7~A-B"},
      {"BR1-250114--0007~R2", 7, "7~R2"},
      {"BR1-250114-K7Q-+0007", 7, "K7Q-7"},
      {"BR1-250114-K7Q-0007~", 7, "7"},
      {"BR1-250114-K7Q-0007", 8, "8"},
      {"BR1-250114-K7Q-007", 7, "7"},
      {"B-R1-250114-K7Q-0007", 7, "7"},
      {std::nullopt, 7, "7"},
      {"BR1-250114-K7Q-0007", 70, "70"},
      {"BR1-250114-K7Q-0007~R2", 8, "8"},  // a plain number never carries the suffix
      {"BR1-250114-K7Q-12345", 12345, "K7Q-12345"},
      {"BR1-250114-K7Q--007", -7, "-7"},  // the sign splits off a fifth field
      {"BR1-250114-K7Q-+-07", -7, "-7"},
      {"BR1-250114-K7Q-99999999999999999999", 7, "7"},  // overflow is no number
      {"BR1-250114-K7Q-0007~~x", 7, "K7Q-7~~x"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string_view> ref = c.ref ? std::optional<std::string_view>(*c.ref) : std::nullopt;
    EXPECT_EQ(display_number_from_order_ref(ref, c.number), c.expected) << c.ref.value_or("none");
  }
}

TEST(OrderRefTest, FormattedReferenceReadsBack) {
  // 9999 is the last number that fits the four-digit width and 10000 the first that exceeds it.
  for (std::int64_t n : {0, 7, 9999, 10000, 123456789}) {
    const std::string ref = format_order_ref("BR1", "250114", "K7Q", n);
    EXPECT_EQ(display_number_from_order_ref(ref, n), display_order_number("K7Q", n)) << ref;
  }
}

TEST(OrderRefTest, ResolveDisplayNumberTakesTheFirstSourceThatHasOne) {
  using O = std::optional<std::string_view>;
  struct Case {
    O display;
    O ref;
    O device;
    std::int64_t number;
    std::string expected;
  };
  // The reference says ABC and the device code XYZ, so the expected text shows which source was
  // used.
  const Case cases[] = {
      {" K7Q-7 ", "BR1-250114-ABC-0007", "XYZ", 7, "K7Q-7"},   // given, trimmed
      {"  ", "BR1-250114-ABC-0007", "XYZ", 7, "ABC-7"},        // blank: the reference
      {std::nullopt, "", "XYZ", 7, "7"},                        // an empty reference still decides
      {std::nullopt, std::nullopt, " XYZ ", 7, "XYZ-7"},        // the trimmed device code
      {std::nullopt, std::nullopt, " ", 7, "7"},
      {std::nullopt, std::nullopt, std::nullopt, 0, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_display_number(c.display, c.ref, c.device, c.number), c.expected) << c.expected;
  }
}

}  // namespace
}  // namespace velto::rules
