/*
 * Checks Decimal and float_to_decimal largely through the text they print, so a wrong scale fails
 * just as a wrong value does. A generated vector file drives arithmetic, rounding, parsing and
 * float entry in bulk, while short tables pin the edges: the 96-bit limit, the 28th place, ties,
 * and the sign of zero. Operands enter through dec, and results that may fail leave through show,
 * which folds value and error into one comparable string. The tests share no state and may run in
 * any order.
 */
#include "base/decimal.h"
#include "testing/test_data.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace velto {
namespace {

// A text that does not parse is recorded as a failure and replaced by 0, so the calling test runs
// on. A fatal ASSERT cannot be used here because the function returns a value.
Decimal dec(std::string_view text) {
  auto d = Decimal::parse(text);
  EXPECT_TRUE(d.has_value()) << text;
  return d.value_or(Decimal());
}

// The error words are the ones the expected columns spell, so renaming one here means changing the
// tables too. The switch has no default, which lets the compiler warn when an enumerator is added.
std::string show(const std::expected<Decimal, DecimalError>& r) {
  if (r) return r->to_string();
  switch (r.error()) {
    case DecimalError::overflow:
      return "overflow";
    case DecimalError::division_by_zero:
      return "div0";
    case DecimalError::invalid_text:
      return "invalid";
  }
  return "?";
}

// Every case of the generated file (Python's decimal module with a model of the 96-bit rule)
// must come out with the same value and scale.
TEST(DecimalTest, MatchesGeneratedVectors) {
  const auto path = testing::test_data_path("base/testdata/decimal_vectors.txt");
  std::ifstream in(path);
  ASSERT_TRUE(in) << "cannot open " << path;
  std::string line;
  int line_no = 0;
  int cases = 0;
  int failures = 0;
  while (std::getline(in, line)) {
    // Counted before comments and blanks are skipped, so the number in a failure message is the
    // real line of the file.
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    // Fields are split on whitespace, so texts that are empty or contain a space cannot be
    // vectors; RefusesBadText covers those.
    std::istringstream fields(line);
    std::string op, expected, got;
    fields >> op;
    if (op == "add" || op == "sub" || op == "mul" || op == "div") {
      std::string a, b;
      fields >> a >> b >> expected;
      const Decimal x = dec(a), y = dec(b);
      // Operands must be written just as to_string prints them ("0.5", not ".5" or "+0.5"). This
      // confirms that the scale was read as written, since the scale of the result depends on it.
      EXPECT_EQ(x.to_string(), a) << "operand of line " << line_no;
      if (op == "add") got = show(x.checked_add(y));
      if (op == "sub") got = show(x.checked_sub(y));
      if (op == "mul") got = show(x.checked_mul(y));
      if (op == "div") got = show(x.checked_div(y));
    } else if (op == "round") {
      std::string a, mode;
      std::uint32_t dp = 0;
      fields >> a >> dp >> mode >> expected;
      const RoundingMode m = mode == "away"   ? RoundingMode::half_away_from_zero
                             : mode == "even" ? RoundingMode::half_even
                                              : RoundingMode::toward_zero;
      got = dec(a).round_dp(dp, m).to_string();
    } else if (op == "parse") {
      std::string text;
      fields >> text >> expected;
      got = show(Decimal::parse(text));
    } else if (op == "float") {
      std::string bits;
      fields >> bits >> expected;
      // The double is given as the hex of its 64 bits, so no decimal reading can disturb it:
      // 3fb999999999999a is 0.1.
      const double v = std::bit_cast<double>(static_cast<std::uint64_t>(std::stoull(bits, nullptr, 16)));
      got = float_to_decimal(v).to_string();
    } else {
      ADD_FAILURE() << "unknown case at line " << line_no << ": " << line;
      continue;
    }
    ++cases;
    if (got != expected) {
      ++failures;
      // Only the first 30 mismatches are printed; the rest are still counted and reported by the
      // final check on failures.
      if (failures <= 30) ADD_FAILURE() << "line " << line_no << ": " << line << "\n  got " << got;
    }
  }
  // A file holding nothing but comments would otherwise pass without testing anything.
  EXPECT_GT(cases, 0);
  EXPECT_EQ(failures, 0);
}

TEST(DecimalTest, ParsesPlainText) {
  // The two ties at the 29th place show half to even: 2.5 units become 2, 3.5 units become 4. The
  // 29 nines exceed 2^96 as a mantissa, so one place is dropped and the carry gives 10 with 27
  // places.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"0", "0"},
      {"-0.00", "0.00"},
      {"+12.50", "12.50"},
      {"-12.5", "-12.5"},
      {".5", "0.5"},
      {"7.", "7"},
      {"000123", "123"},
      {"79228162514264337593543950335", "79228162514264337593543950335"},
      {"0.0000000000000000000000000001", "0.0000000000000000000000000001"},
      // beyond 28 places: rounded half to even
      {"0.00000000000000000000000000025", "0.0000000000000000000000000002"},
      {"0.00000000000000000000000000035", "0.0000000000000000000000000004"},
      {"0.000000000000000000000000000049999", "0.0000000000000000000000000000"},
      // 29 significant digits that do not fit 96 bits lose a place
      {"9.9999999999999999999999999999", "10.000000000000000000000000000"},
      {"79228162514264337593543950335.4", "79228162514264337593543950335"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(Decimal::parse(c.text)), c.expected) << c.text;
  }
}

TEST(DecimalTest, RefusesBadText) {
  // The limit followed by .5 is a tie on an odd last digit, so it rounds up to 2^96 and overflows,
  // whereas .4 in ParsesPlainText rounds down and fits. 1e5 is refused here because only
  // parse_scientific takes an exponent.
  struct Case {
    const char* text;
    DecimalError error;
  } cases[] = {
      {"", DecimalError::invalid_text},
      {"-", DecimalError::invalid_text},
      {".", DecimalError::invalid_text},
      {"+-1", DecimalError::invalid_text},
      {"1.2.3", DecimalError::invalid_text},
      {" 1", DecimalError::invalid_text},
      {"1 ", DecimalError::invalid_text},
      {"1e5", DecimalError::invalid_text},
      {"0x10", DecimalError::invalid_text},
      {"1,5", DecimalError::invalid_text},
      {"nan", DecimalError::invalid_text},
      {"inf", DecimalError::invalid_text},
      {"79228162514264337593543950336", DecimalError::overflow},
      {"79228162514264337593543950335.5", DecimalError::overflow},
      {"-100000000000000000000000000000000000000000000000000", DecimalError::overflow},
  };
  for (const auto& c : cases) {
    auto r = Decimal::parse(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

TEST(DecimalTest, ParsesScientificText) {
  // The exponent moves the point: 1.25e1 is 125 at scale 2 - 1 = 1, and -2.5e+3 would need scale
  // -2, so it is written out as -2500. Exponents too large for 32 bits must still land on the
  // proper side, overflow or zero at scale 28, and zero stays 0 under any of them.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1e21", "1000000000000000000000"},
      {"1.5E-7", "0.00000015"},
      {"-2.5e+3", "-2500"},
      {"12.50", "12.50"},
      {"1.25e1", "12.5"},
      {"0e50", "0"},
      {"5e-29", "0.0000000000000000000000000000"},
      {"1e-999999999999", "0.0000000000000000000000000000"},
      {"7.9228162514264337593543950335e28", "79228162514264337593543950335"},
      {"1e29", "overflow"},
      {"1e999999999999", "overflow"},
      {"1e", "invalid"},
      {"e5", "invalid"},
      {"1e+", "invalid"},
      {"1e5.0", "invalid"},
      {"1e5 ", "invalid"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(Decimal::parse_scientific(c.text)), c.expected) << c.text;
  }
}

TEST(DecimalTest, BuildsFromPartsAndIntegers) {
  // 2^96 is the first mantissa that does not fit, as 29 is the first scale that does not.
  constexpr unsigned __int128 kLimit = static_cast<unsigned __int128>(1) << 96;
  EXPECT_EQ(show(Decimal::from_parts(kLimit - 1, 28, true)), "-7.9228162514264337593543950335");
  EXPECT_EQ(show(Decimal::from_parts(1250, 2, false)), "12.50");
  EXPECT_EQ(show(Decimal::from_parts(0, 3, true)), "0.000");
  EXPECT_FALSE(Decimal::from_parts(0, 3, true)->is_negative());
  EXPECT_EQ(show(Decimal::from_parts(kLimit, 0, false)), "overflow");
  EXPECT_EQ(show(Decimal::from_parts(1, 29, false)), "overflow");
  // The magnitude 2^63 has no positive int64 counterpart, so negating within int64 would overflow.
  EXPECT_EQ(Decimal::from_i64(INT64_MIN).to_string(), "-9223372036854775808");
  EXPECT_EQ(Decimal::from_i64(INT64_MAX).to_string(), "9223372036854775807");
  EXPECT_EQ(Decimal().to_string(), "0");
}

TEST(DecimalTest, IntegerPartWithinInt64Only) {
  // The fraction is cut before the range is judged: -9223372036854775808.5 still gives INT64_MIN,
  // and 9223372036854775807.99 is not rounded up out of range.
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"2.9", 2},
      {"-2.9", -2},
      {"-0.9", 0},
      {"9223372036854775807.99", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775808.5", INT64_MIN},
      {"-9223372036854775809", std::nullopt},
      {"79228162514264337593543950335", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dec(c.text).to_i64(), c.expected) << c.text;
  }
}

TEST(DecimalTest, RoundsInEachMode) {
  // Every dropped digit counts, not just the first: 2.45 is a tie and goes to 2.4 under half_even,
  // but 2.4500001 lies above it and goes to 2.5. 1.005 is an exact tie here, which it could not be
  // as a double.
  struct Case {
    const char* text;
    std::uint32_t dp;
    const char* away;
    const char* even;
    const char* toward_zero;
  } cases[] = {
      {"2.5", 0, "3", "2", "2"},
      {"-2.5", 0, "-3", "-2", "-2"},
      {"3.5", 0, "4", "4", "3"},
      {"-0.5", 0, "-1", "0", "0"},
      {"2.45", 1, "2.5", "2.4", "2.4"},
      {"2.4500001", 1, "2.5", "2.5", "2.4"},
      {"1.005", 2, "1.01", "1.00", "1.00"},
      {"-0.4", 0, "0", "0", "0"},
      {"12.345", 5, "12.345", "12.345", "12.345"},  // no-op beyond the scale
      {"7.9228162514264337593543950335", 0, "8", "8", "7"},
  };
  for (const auto& c : cases) {
    const Decimal d = dec(c.text);
    // Called without a mode on purpose, so the default, half_away_from_zero, is checked as well.
    EXPECT_EQ(d.round_dp(c.dp).to_string(), c.away) << c.text;
    EXPECT_EQ(d.round_dp(c.dp, RoundingMode::half_even).to_string(), c.even) << c.text;
    EXPECT_EQ(d.round_dp(c.dp, RoundingMode::toward_zero).to_string(), c.toward_zero) << c.text;
  }
  EXPECT_FALSE(dec("-0.4").round_dp(0).is_negative());
}

TEST(DecimalTest, ComparesByValue) {
  EXPECT_EQ(dec("1.0"), dec("1.00"));
  EXPECT_EQ(dec("-0.000"), dec("0"));
  EXPECT_LT(dec("-1"), dec("0"));
  EXPECT_LT(dec("-2.5"), dec("-2.4999999999999999999999999999"));
  // Both mantissas are 1 and only the scales differ, 28 against 3, so comparing mantissas alone
  // would call them equal.
  EXPECT_LT(dec("0.0000000000000000000000000001"), dec("0.001"));
  // The same mantissa at scales 0 and 28: bringing them to one scale multiplies by 10^28, which
  // goes past 128 bits.
  EXPECT_GT(dec("79228162514264337593543950335"), dec("7.9228162514264337593543950335"));
  EXPECT_EQ(dec("12.50").normalized().to_string(), "12.5");
  // These zeros belong to the integer part, so they stay; only zeros after the point are removed.
  EXPECT_EQ(dec("100").normalized().to_string(), "100");
  EXPECT_EQ(dec("0.000").normalized().to_string(), "0");
  EXPECT_EQ(dec("-3.10").abs().to_string(), "3.10");
  EXPECT_EQ(dec("3.10").negated().to_string(), "-3.10");
  EXPECT_FALSE(dec("0.0").negated().is_negative());
}

TEST(DecimalTest, DividesByZeroAndOverflowsAsErrors) {
  EXPECT_EQ(show(dec("1").checked_div(dec("0.000"))), "div0");
  // A zero divisor is an error whatever the dividend, so 0 / 0 has no value either.
  EXPECT_EQ(show(dec("0").checked_div(dec("0"))), "div0");
  EXPECT_EQ(show(dec("79228162514264337593543950335").checked_add(dec("1"))), "overflow");
  EXPECT_EQ(show(dec("-79228162514264337593543950335").checked_sub(dec("1"))), "overflow");
  EXPECT_EQ(show(dec("79228162514264337593543950335").checked_mul(dec("1.1"))), "overflow");
  EXPECT_EQ(show(dec("79228162514264337593543950335").checked_div(dec("0.9"))), "overflow");
  // The money computation the callers run: amount * rate / (1 + rate).
  const Decimal rate = dec("0.14");
  // 11400 * 0.14 is 1596.00, and dividing by 1.14 is exact at scale max(0, 2 - 2) = 0, hence 1400
  // with no places. Multiplying first matters: 0.14 / 1.14 does not terminate and would be
  // rounded.
  const Decimal tax = *dec("11400").checked_mul(rate)->checked_div(*dec("1").checked_add(rate));
  EXPECT_EQ(tax.to_string(), "1400");
}

TEST(DecimalTest, FloatEntersThroughItsShortestText) {
  // 8e28 lies just above the largest mantissa, about 7.92e28, and gives 0 instead of an error.
  // 1.5e-28 is a tie in its shortest text, 1.5 units of the 28th place, and goes to the even 2.
  struct Case {
    double v;
    const char* expected;
  } cases[] = {
      {0.1, "0.1"},
      {0.14, "0.14"},
      {12.5, "12.5"},
      {100.0, "100"},
      {1e21, "1000000000000000000000"},
      // the shortest digits, not the binary value 99999999999999991611392
      {1e23, "100000000000000000000000"},
      {1e-7, "0.0000001"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-0.0, "0"},
      {std::nan(""), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      {-std::numeric_limits<double>::infinity(), "0"},
      {1.7976931348623157e308, "0"},
      {8e28, "0"},
      // below half a unit of the 28th place: zero at scale 28
      {5e-324, "0.0000000000000000000000000000"},
      {1.5e-28, "0.0000000000000000000000000002"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(float_to_decimal(c.v).to_string(), c.expected) << c.v;
  }
}

}  // namespace
}  // namespace velto
