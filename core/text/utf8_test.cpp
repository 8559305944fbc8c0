/*
 * Runs to_valid_utf8 and parse_decimal_i64 over tables of inputs with their expected results; the
 * repaired text must also pass is_valid_utf8.
 */
#include "core/text/utf8.h"

#include <gtest/gtest.h>

#include "core/text/decimal_int.h"

namespace velto::text {
namespace {

TEST(Utf8Test, IllFormedSubpartsBecomeOneReplacementEach) {
  const std::string r = "\xef\xbf\xbd";
  // In row two the literal is split because a hex escape takes in every hex digit after it, and b
  // is one. In row four the two bytes begin a longer sequence that a cuts short, so they share one
  // replacement and a is kept.
  const std::pair<std::string, std::string> cases[] = {
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"a\xff" "b", "a" + r + "b"},
      {"\xe2\x82", r},                      // a cut sequence is one subpart
      {"\xe2\x82" "a", r + "a"},
      {"\xed\xa0\x80", r + r + r},          // a surrogate: each byte
      {"\xc0\xaf", r + r},                  // overlong
      {"\xf4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xf0\x9f\x98", r},
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(to_valid_utf8(in), out) << in;
    EXPECT_TRUE(is_valid_utf8(to_valid_utf8(in)));
  }
}

TEST(DecimalIntTest, SignedDigitsWithinRange) {
  // Both ends of the range parse; one past the maximum gives nothing instead of wrapping.
  const std::pair<std::string_view, std::optional<std::int64_t>> cases[] = {
      {"42", 42}, {"+42", 42}, {"-42", -42}, {"007", 7}, {"-9223372036854775808", INT64_MIN},
      {"9223372036854775807", INT64_MAX}, {"9223372036854775808", std::nullopt}, {"", std::nullopt},
      {"+", std::nullopt}, {"-", std::nullopt}, {"+-1", std::nullopt}, {"42a", std::nullopt}, {" 1", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_decimal_i64(text), value) << text;
}

}  // namespace
}  // namespace velto::text
