// Wide integer helpers of the catalog rules: 128-bit intermediates, saturation and an exact
// (a * b) / c rounded half up whose product may need 256 bits.
//
// Internal to velto_rules; callers outside rules/ use the public functions of deal.h.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace velto::rules::detail {

using i128 = __int128;
using u128 = unsigned __int128;

inline constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

constexpr bool fits_i64(i128 v) { return v >= kI64Min && v <= kI64Max; }

constexpr std::int64_t saturate_i64(i128 v) {
  if (v > kI64Max) return kI64Max;
  if (v < kI64Min) return kI64Min;
  return static_cast<std::int64_t>(v);
}

constexpr std::optional<std::int64_t> to_i64(i128 v) {
  if (!fits_i64(v)) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

// q + 1 when the remainder is at least half the divisor: round(x / d) half up, with no doubling
// of x, so it cannot overflow. `d` must be above 0.
constexpr u128 div_round_half_up_u128(u128 x, u128 d) {
  const u128 q = x / d;
  const u128 r = x % d;
  return r >= d - r ? q + 1 : q;
}

// round(a * b / c) half up, exact for any a, b below 2^128 and c above 0. The caller guarantees
// that the quotient fits 128 bits (in the rules a <= c or b <= c, so it is at most the other).
u128 mul_div_round_half_up(u128 a, u128 b, u128 c);

}  // namespace velto::rules::detail
