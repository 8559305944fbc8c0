// Decimal: the 96-bit decimal in which rates and fractions of money are computed.
//
// value = (-1)^negative * mantissa / 10^scale, with mantissa < 2^96 and scale 0..28.
// Results equal those of the cloud service's decimal to the last digit:
//  - add, sub, mul are exact when the exact result fits (mul at scale s1 + s2);
//    otherwise the exact result is rounded half to even at the largest scale <= 28
//    whose mantissa fits 96 bits;
//  - div: an exact quotient takes the smallest scale >= max(0, s1 - s2) that holds it;
//    an inexact one the largest scale <= 28 that fits (28 or 29 significant digits);
//  - a result that does not fit even at scale 0 is DecimalError::overflow.
// Zero is never negative. Comparison is by value (1.0 == 1.00); to_string keeps the scale.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

enum class DecimalError : std::uint8_t { overflow, division_by_zero, invalid_text };
enum class RoundingMode : std::uint8_t { half_away_from_zero, half_even, toward_zero };

class Decimal {
 public:
  static constexpr std::uint32_t kMaxScale = 28;

  constexpr Decimal() = default;  // 0

  // overflow when mantissa >= 2^96 or scale > 28.
  static std::expected<Decimal, DecimalError> from_parts(unsigned __int128 mantissa, std::uint32_t scale,
                                                         bool negative);
  static Decimal from_i64(std::int64_t v);

  // Plain text: optional '+' or '-', digits, at most one '.', at least one digit; nothing else.
  // Digits that do not fit (beyond 28 places, or beyond 96 bits of mantissa) are rounded half to
  // even at the largest scale that fits, so a value below half a unit of the 28th place becomes 0
  // at scale 28. An integer part that cannot fit is overflow.
  static std::expected<Decimal, DecimalError> parse(std::string_view text);
  // As parse, and also an exponent: "1e21", "1.5E-7", "-2.5e+3".
  static std::expected<Decimal, DecimalError> parse_scientific(std::string_view text);

  std::expected<Decimal, DecimalError> checked_add(const Decimal& other) const;
  std::expected<Decimal, DecimalError> checked_sub(const Decimal& other) const;
  std::expected<Decimal, DecimalError> checked_mul(const Decimal& other) const;
  std::expected<Decimal, DecimalError> checked_div(const Decimal& other) const;

  // Rounds to dp places; no-op when dp >= scale(). Never overflows.
  Decimal round_dp(std::uint32_t dp, RoundingMode mode = RoundingMode::half_away_from_zero) const;
  // Integer part (toward zero); none outside the int64 range.
  std::optional<std::int64_t> to_i64() const;
  // Trailing fractional zeros removed (0 has scale 0).
  Decimal normalized() const;
  Decimal abs() const;
  Decimal negated() const;

  bool is_zero() const { return mantissa_ == 0; }
  bool is_negative() const { return negative_; }
  std::uint32_t scale() const { return scale_; }
  unsigned __int128 mantissa() const { return mantissa_; }

  // "-12.50": keeps the scale; zero never has a minus sign.
  std::string to_string() const;

  std::strong_ordering operator<=>(const Decimal& other) const;
  bool operator==(const Decimal& other) const { return (*this <=> other) == 0; }

 private:
  constexpr Decimal(unsigned __int128 mantissa, std::uint32_t scale, bool negative)
      : mantissa_(mantissa), scale_(scale), negative_(negative && mantissa != 0) {}

  static std::expected<Decimal, DecimalError> parse_text(std::string_view text, bool allow_exponent);

  unsigned __int128 mantissa_ = 0;
  std::uint32_t scale_ = 0;
  bool negative_ = false;
};

// A double as a decimal through its shortest round-trip digits written without an exponent
// (0.14 -> 0.14, 1e-7 -> 0.0000001, 1e21 -> 1000000000000000000000), read by Decimal::parse.
// Never fails: NaN, infinities and magnitudes beyond 96 bits give 0 (scale 0); magnitudes below
// half a unit of the 28th place give 0 at scale 28.
Decimal float_to_decimal(double v);

}  // namespace velto
