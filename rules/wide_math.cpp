#include "rules/wide_math.h"

namespace velto::rules::detail {

namespace {

struct U256 {
  u128 hi = 0;
  u128 lo = 0;
};

U256 mul_wide(u128 a, u128 b) {
  constexpr u128 kMask = (static_cast<u128>(1) << 64) - 1;
  const u128 a0 = a & kMask, a1 = a >> 64;
  const u128 b0 = b & kMask, b1 = b >> 64;
  const u128 p00 = a0 * b0;
  const u128 p01 = a0 * b1;
  const u128 p10 = a1 * b0;
  const u128 p11 = a1 * b1;
  // Middle column: the high half of p00 plus the low halves of the cross products.
  const u128 mid = (p00 >> 64) + (p01 & kMask) + (p10 & kMask);
  U256 r;
  r.lo = (mid << 64) | (p00 & kMask);
  r.hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
  return r;
}

}  // namespace

u128 mul_div_round_half_up(u128 a, u128 b, u128 c) {
  u128 product;
  if (!__builtin_mul_overflow(a, b, &product)) return div_round_half_up_u128(product, c);

  // Shift-subtract division of the 256-bit product; the remainder stays below c, and the bit
  // shifted out of it (when c is above 2^127) means "at least c" on its own.
  const U256 p = mul_wide(a, b);
  u128 q = 0;
  u128 rem = 0;
  for (int i = 255; i >= 0; --i) {
    const bool carry = (rem >> 127) != 0;
    const u128 bit = i >= 128 ? (p.hi >> (i - 128)) & 1 : (p.lo >> i) & 1;
    rem = (rem << 1) | bit;
    q <<= 1;
    if (carry || rem >= c) {
      rem -= c;
      q |= 1;
    }
  }
  return rem >= c - rem ? q + 1 : q;
}

}  // namespace velto::rules::detail
