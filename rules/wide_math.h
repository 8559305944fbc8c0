// Wide integer helpers of the catalog rules: 128-bit intermediates, saturation and an exact
// (a * b) / c rounded half up whose product may need 256 bits.
//
// Internal to velto_rules; callers outside rules/ use the public functions of deal.h.
#pragma once

#include <cstdint>

#include "base/wide_int.h"

namespace velto::rules::detail {

using velto::fits_i64;
using velto::i128;
using velto::kI64Max;
using velto::kI64Min;
using velto::saturate_i64;
using velto::to_i64;
using velto::u128;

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
