/*
 * Implements decimal arithmetic on a sign, a mantissa below 2^96 and a scale from 0 to 28, the
 * value being mantissa / 10^scale. Parsing, addition and multiplication form the result in 128 or
 * 256 bits, and where it may not fit, `fit` rounds it half to even at the largest scale that does.
 * Division does the same but brings in its remainder to round correctly. Failures come back as a
 * DecimalError, and conversion from double goes through text and the parser.
 */
#include "base/decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace velto {
namespace {

using u128 = unsigned __int128;
using u64 = std::uint64_t;
using u32 = std::uint32_t;

constexpr u128 kMantissaLimit = u128{1} << 96;
// Significant digits of a text kept exactly; the rest only decide rounding (36 digits already
// exceed 96 bits, so at least one kept digit is always rounded away when any are dropped).
constexpr int kParseKeptDigits = 36;

constexpr std::array<u128, 39> make_pow10() {
  std::array<u128, 39> t{};
  t[0] = 1;
  // Each entry builds on the one before. The last, 10^38, is the largest power of ten that fits in
  // 128 bits.
  for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
  return t;
}
constexpr std::array<u128, 39> kPow10 = make_pow10();

// kAlignLimit[k]: mantissas below it stay below 2^126 when multiplied by 10^k.
constexpr std::array<u128, 29> make_align_limits() {
  std::array<u128, 29> t{};
  // The index is a difference of two scales, hence 0 to 28. Two aligned values below 2^126 also
  // add up without wrapping.
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = (u128{1} << 126) / kPow10[i];
  return t;
}
constexpr std::array<u128, 29> kAlignLimit = make_align_limits();

// kProductLimit[k]: values up to it can be multiplied by 10^k in 128 bits.
constexpr std::array<u128, 29> make_product_limits() {
  std::array<u128, 29> t{};
  // ~u128{0} is 2^128 - 1. Rounding the quotient down makes the limit itself still allowed.
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = ~u128{0} / kPow10[i];
  return t;
}
constexpr std::array<u128, 29> kProductLimit = make_product_limits();

// Unsigned 256-bit integer, little-endian 64-bit limbs. Products of two 96-bit mantissas and
// mantissas aligned by up to 10^29 need up to 193 bits.
struct U256 {
  std::array<u64, 4> w{};
};

U256 wide(u128 v) { return U256{{static_cast<u64>(v), static_cast<u64>(v >> 64), 0, 0}}; }
bool fits_u128(const U256& a) { return (a.w[2] | a.w[3]) == 0; }
u128 low_u128(const U256& a) { return (static_cast<u128>(a.w[1]) << 64) | a.w[0]; }
bool is_zero(const U256& a) { return (a.w[0] | a.w[1] | a.w[2] | a.w[3]) == 0; }
bool fits_mantissa(const U256& a) { return fits_u128(a) && low_u128(a) < kMantissaLimit; }

int compare(const U256& a, const U256& b) {
  // The highest limb that differs decides, so the scan runs from the top.
  for (int i = 3; i >= 0; --i) {
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  }
  return 0;
}

int bit_length(const U256& a) {
  for (int i = 3; i >= 0; --i) {
    // For 2^64 the highest non-zero limb is number 1 with 63 leading zeros, giving 64 + 64 - 63 =
    // 65. Zero has length 0.
    if (a.w[i] != 0) return 64 * i + 64 - std::countl_zero(a.w[i]);
  }
  return 0;
}

U256 multiply(u128 a, u128 b) {
  if ((a >> 64) == 0 && (b >> 64) == 0) return wide(a * b);
  const u64 a0 = static_cast<u64>(a), a1 = static_cast<u64>(a >> 64);
  const u64 b0 = static_cast<u64>(b), b1 = static_cast<u64>(b >> 64);
  const u128 p00 = static_cast<u128>(a0) * b0, p01 = static_cast<u128>(a0) * b1;
  const u128 p10 = static_cast<u128>(a1) * b0, p11 = static_cast<u128>(a1) * b1;
  U256 r;
  r.w[0] = static_cast<u64>(p00);
  // Three values below 2^64 cannot overflow 128 bits. The part above 64 bits is the carry that
  // goes into `high`.
  const u128 mid = (p00 >> 64) + static_cast<u64>(p01) + static_cast<u64>(p10);
  r.w[1] = static_cast<u64>(mid);
  const u128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + static_cast<u64>(p11);
  r.w[2] = static_cast<u64>(high);
  r.w[3] = static_cast<u64>((high >> 64) + (p11 >> 64));
  return r;
}

U256 add(const U256& a, const U256& b) {
  U256 r;
  u128 carry = 0;
  for (int i = 0; i < 4; ++i) {
    const u128 s = static_cast<u128>(a.w[i]) + b.w[i] + carry;
    r.w[i] = static_cast<u64>(s);
    carry = s >> 64;
  }
  return r;  // callers stay far below 2^256
}

// a - b for a >= b.
U256 subtract(const U256& a, const U256& b) {
  U256 r;
  u64 borrow = 0;
  for (int i = 0; i < 4; ++i) {
    const u64 d = a.w[i] - b.w[i];
    // A limb borrows when b is larger, or when the limbs are equal and a borrow comes in: 5 - 5 -
    // 1 stores 2^64 - 1 and borrows again.
    const u64 next_borrow = (a.w[i] < b.w[i]) || (d < borrow) ? 1 : 0;
    r.w[i] = d - borrow;
    borrow = next_borrow;
  }
  return r;
}

U256 divide_u64(const U256& n, u64 d, u64* remainder) {
  U256 q;
  // r stays below d after each step, so cur / d always fits in one 64-bit limb. d must not be
  // zero.
  u64 r = 0;
  int top = 3;
  while (top > 0 && n.w[top] == 0) --top;
  for (int i = top; i >= 0; --i) {
    const u128 cur = (static_cast<u128>(r) << 64) | n.w[i];
    q.w[i] = static_cast<u64>(cur / d);
    r = static_cast<u64>(cur - static_cast<u128>(q.w[i]) * d);
  }
  *remainder = r;
  return q;
}

// Long division on 32-bit digits (Knuth's algorithm D) for divisors of two or more 64-bit limbs.
U256 divide_long(const U256& n, u128 d, u128* remainder) {
  std::array<u32, 8> u{};
  for (int i = 0; i < 4; ++i) {
    u[2 * i] = static_cast<u32>(n.w[i]);
    u[2 * i + 1] = static_cast<u32>(n.w[i] >> 32);
  }
  std::array<u32, 4> v{};
  for (int i = 0; i < 4; ++i) v[i] = static_cast<u32>(d >> (32 * i));
  int m = 8;
  while (m > 0 && u[m - 1] == 0) --m;
  int len = 4;
  while (v[len - 1] == 0) --len;  // d >= 2^64, so len >= 3
  U256 q;
  // A dividend with fewer digits than the divisor is smaller than it: the quotient is 0 and the
  // remainder is n itself, which fits in 128 bits because len is at most 4.
  if (m < len) {
    *remainder = low_u128(n);
    return q;
  }
  // Shifts both numbers so that the divisor's top digit has its high bit set. Without this the
  // quotient digit guessed from the leading digits could be far too large, instead of at most two.
  const int s = std::countl_zero(v[len - 1]);
  std::array<u32, 4> vn{};
  for (int i = len - 1; i > 0; --i) {
    // Widened before the shift because s can be 0, and shifting a 32-bit value by 32 is undefined.
    // On 64 bits it gives the wanted 0.
    vn[i] = (v[i] << s) | static_cast<u32>(static_cast<u64>(v[i - 1]) >> (32 - s));
  }
  vn[0] = v[0] << s;
  // One digit more than u, to take the bits shifted out at the top.
  std::array<u32, 9> un{};
  un[m] = static_cast<u32>(static_cast<u64>(u[m - 1]) >> (32 - s));
  for (int i = m - 1; i > 0; --i) {
    un[i] = (u[i] << s) | static_cast<u32>(static_cast<u64>(u[i - 1]) >> (32 - s));
  }
  un[0] = u[0] << s;
  constexpr u64 base = u64{1} << 32;
  std::array<u32, 8> qd{};
  // Produces the quotient digits from the highest down, each time leaving the running remainder in
  // un.
  for (int j = m - len; j >= 0; --j) {
    const u64 num = (static_cast<u64>(un[j + len]) << 32) | un[j + len - 1];
    u64 qhat = num / vn[len - 1];
    u64 rhat = num - qhat * vn[len - 1];
    // Tests the guess against the divisor's second digit and lowers it while it is too large. Once
    // rhat reaches 2^32 the test can no longer succeed and rhat << 32 would overflow, so the loop
    // stops.
    while (qhat >= base || qhat * vn[len - 2] > ((rhat << 32) | un[j + len - 2])) {
      --qhat;
      rhat += vn[len - 1];
      if (rhat >= base) break;
    }
    std::int64_t borrow = 0;
    std::int64_t t = 0;
    for (int i = 0; i < len; ++i) {
      const u64 p = qhat * vn[i];
      // Subtracts qhat times the divisor in place. t is signed, and its upper half, 0 or negative,
      // becomes part of the next digit's borrow.
      t = static_cast<std::int64_t>(un[i + j]) - borrow - static_cast<std::int64_t>(p & 0xFFFFFFFFu);
      un[i + j] = static_cast<u32>(t);
      borrow = static_cast<std::int64_t>(p >> 32) - (t >> 32);
    }
    t = static_cast<std::int64_t>(un[j + len]) - borrow;
    un[j + len] = static_cast<u32>(t);
    qd[j] = static_cast<u32>(qhat);
    if (t < 0) {  // qhat was one too large: add the divisor back
      --qd[j];
      u64 carry = 0;
      for (int i = 0; i < len; ++i) {
        const u64 sum = static_cast<u64>(un[i + j]) + vn[i] + carry;
        un[i + j] = static_cast<u32>(sum);
        carry = sum >> 32;
      }
      // The carry out of the addition cancels the borrow left in the top digit.
      un[j + len] = static_cast<u32>(un[j + len] + carry);
    }
  }
  u128 r = 0;
  for (int i = len - 1; i >= 0; --i) {
    // The remainder is still shifted by s, so this moves it back. With s = 0 the upper digit is
    // shifted beyond 32 bits and the cast drops it.
    const u32 digit = (un[i] >> s) | static_cast<u32>(static_cast<u64>(un[i + 1]) << (32 - s));
    r = (r << 32) | digit;
  }
  *remainder = r;
  for (int i = 0; i < 4; ++i) q.w[i] = (static_cast<u64>(qd[2 * i + 1]) << 32) | qd[2 * i];
  return q;
}

U256 divide(const U256& n, u128 d, u128* remainder) {
  // Picks the cheapest method: by limb for a divisor under 2^64, native 128-bit division when both
  // fit, and long division otherwise. Callers make sure that d is not zero.
  if ((d >> 64) == 0) {
    u64 r = 0;
    U256 q = divide_u64(n, static_cast<u64>(d), &r);
    *remainder = r;
    return q;
  }
  if (fits_u128(n)) {
    const u128 a = low_u128(n);
    *remainder = a % d;
    return wide(a / d);
  }
  return divide_long(n, d, remainder);
}

// n / 10^k rounded half to even. `sticky` says that the exact value lies strictly above n
// (by less than one unit), which breaks a tie upward.
U256 round_div_pow10(U256 n, std::int64_t k, bool sticky) {
  if (k <= 0) return n;
  // The last digit to be dropped is held back because it decides the rounding. From the digits
  // below it only one fact matters, whether any is non-zero. For 251 and k = 2, the 1 sets
  // `sticky`, the 5 is then more than a tie, and the result is 3.
  std::int64_t left = k - 1;
  while (left > 0 && !is_zero(n)) {
    // 10^19 is the largest power of ten that fits in 64 bits.
    const int chunk = static_cast<int>(std::min<std::int64_t>(left, 19));
    u64 r = 0;
    n = divide_u64(n, static_cast<u64>(kPow10[chunk]), &r);
    sticky = sticky || r != 0;
    left -= chunk;
  }
  u64 last = 0;
  n = divide_u64(n, 10, &last);
  // An exact tie goes to the even neighbour: 25 becomes 2 and 35 becomes 4 for k = 1.
  if (last > 5 || (last == 5 && (sticky || (n.w[0] & 1) != 0))) n = add(n, wide(1));
  return n;
}

// An unsigned result; the callers add the sign.
struct Parts {
  u128 mantissa;
  u32 scale;
};

// The value (mag + e) / 10^scale, 0 <= e < 1 with e > 0 exactly when `sticky`, at the largest
// scale <= 28 whose mantissa, rounded half to even, fits 96 bits. Callers pass `sticky` only
// when at least one digit is rounded away (scale > 28 or mag >= 2^96).
std::expected<Parts, DecimalError> fit(const U256& mag, std::int64_t scale, bool sticky) {
  if (scale >= 0 && scale <= Decimal::kMaxScale && !sticky && fits_mantissa(mag)) {
    return Parts{low_u128(mag), static_cast<u32>(scale)};
  }
  std::int64_t drop = std::max<std::int64_t>(scale - Decimal::kMaxScale, 0);
  const int bits = bit_length(mag);
  // 10^drop must exceed mag / 2^96 >= 2^(bits - 97); this lower bound saves trial divisions.
  if (bits > 97) drop = std::max<std::int64_t>(drop, (bits - 97) * 30103 / 100000);
  for (;; ++drop) {
    // Dropping more digits than the scale has would remove whole-number digits, so the value is
    // too large even at scale 0.
    if (drop > scale) return std::unexpected(DecimalError::overflow);
    // Starts from `mag` on every pass, never from a rounded value. Rounding 3.46 to 3.5 and then
    // to 4 would be wrong; the right answer is 3.
    const U256 q = round_div_pow10(mag, drop, sticky);
    // Checked after rounding, because rounding up can itself reach 2^96. In that case one more
    // digit is dropped.
    if (fits_mantissa(q)) return Parts{low_u128(q), static_cast<u32>(scale - drop)};
  }
}

int decimal_digits(u128 v) {
  // Zero counts as one digit. The bound of 39 keeps the loop inside kPow10.
  int n = 1;
  while (n < 39 && v >= kPow10[n]) ++n;
  return n;
}

// Removes up to `limit` trailing zeros of n; returns how many went.
int strip_zeros(U256& n, int limit) {
  int removed = 0;
  // Tries large steps first to save divisions. 1200 with limit 3 loses two zeros in the step of 2;
  // the step of 1 then meets the digit 2, and the result is 12 with 2 removed.
  for (int chunk : {16, 8, 4, 2, 1}) {
    while (removed + chunk <= limit) {
      u64 r = 0;
      const U256 q = divide_u64(n, static_cast<u64>(kPow10[chunk]), &r);
      if (r != 0) break;
      n = q;
      removed += chunk;
    }
  }
  return removed;
}

}  // namespace

std::expected<Decimal, DecimalError> Decimal::from_parts(unsigned __int128 mantissa, std::uint32_t scale,
                                                         bool negative) {
  // Refuses instead of rounding, so an accepted value holds exactly the mantissa and scale that
  // were given.
  if (mantissa >= kMantissaLimit || scale > kMaxScale) return std::unexpected(DecimalError::overflow);
  return Decimal(mantissa, scale, negative);
}

Decimal Decimal::from_i64(std::int64_t v) {
  // Negated as unsigned because INT64_MIN has no positive counterpart in 64 signed bits; this
  // yields 2^63.
  const u64 magnitude = v < 0 ? u64{0} - static_cast<u64>(v) : static_cast<u64>(v);
  return Decimal(magnitude, 0, v < 0);
}

std::expected<Decimal, DecimalError> Decimal::parse(std::string_view text) { return parse_text(text, false); }

std::expected<Decimal, DecimalError> Decimal::parse_scientific(std::string_view text) {
  return parse_text(text, true);
}

std::expected<Decimal, DecimalError> Decimal::parse_text(std::string_view text, bool allow_exponent) {
  const auto invalid = std::unexpected(DecimalError::invalid_text);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  u128 kept = 0;
  int kept_digits = 0;
  std::int64_t dropped_digits = 0;
  bool sticky = false;
  std::int64_t fraction_digits = 0;
  bool seen_point = false;
  bool any_digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      if (seen_point) return invalid;
      seen_point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    any_digit = true;
    // Counted before leading zeros are skipped, because zeros after the point still set the scale:
    // "0.005" keeps the single digit 5 with scale 3.
    if (seen_point) ++fraction_digits;
    const int digit = c - '0';
    if (kept_digits == 0 && digit == 0) continue;  // leading zeros carry no value
    if (kept_digits < kParseKeptDigits) {
      kept = kept * 10 + static_cast<unsigned>(digit);
      ++kept_digits;
    } else {
      // Each dropped digit makes `kept` ten times too small, which the scale below makes up for.
      ++dropped_digits;
      sticky = sticky || digit != 0;
    }
  }
  // Refuses "", "-" and ".", while "5." and ".5" are accepted.
  if (!any_digit) return invalid;
  std::int64_t exponent = 0;
  if (i < text.size()) {
    // Any character that ends the digits arrives here, blanks included. Only an exponent letter
    // may follow, and only when the caller allows it.
    if (!allow_exponent || (text[i] != 'e' && text[i] != 'E')) return invalid;
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    if (i == text.size()) return invalid;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return invalid;
      // Saturates: far beyond any representable magnitude either way.
      exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
    }
    if (exponent_negative) exponent = -exponent;
  }
  // Can be negative: "1.5e3" keeps 15 with one fraction digit and exponent 3, so the scale is -2
  // and the value becomes 15 * 100 at scale 0.
  const std::int64_t scale = fraction_digits - exponent - dropped_digits;
  std::expected<Parts, DecimalError> parts;
  if (scale >= 0) {
    parts = fit(wide(kept), scale, sticky);
  } else if (kept == 0) {
    parts = Parts{0, 0};
  } else if (-scale >= static_cast<std::int64_t>(kPow10.size())) {
    return std::unexpected(DecimalError::overflow);
  } else {
    // `sticky` may be left out: it is set only after 36 kept digits, and such a number times 10
    // overflows at scale 0 whatever the rest was.
    parts = fit(multiply(kept, kPow10[static_cast<std::size_t>(-scale)]), 0, false);
  }
  if (!parts) return std::unexpected(parts.error());
  return Decimal(parts->mantissa, parts->scale, negative);
}

std::expected<Decimal, DecimalError> Decimal::checked_add(const Decimal& other) const {
  // Works at the finer scale, so no digit is lost in aligning: 1.50 + 2.5 is 150 + 250 = 400 at
  // scale 2, that is 4.00.
  const u32 scale = std::max(scale_, other.scale_);
  // Common case: both aligned mantissas below 2^126, so the sum cannot wrap in 128 bits.
  if (mantissa_ < kAlignLimit[scale - scale_] && other.mantissa_ < kAlignLimit[scale - other.scale_]) {
    const u128 a = mantissa_ * kPow10[scale - scale_], b = other.mantissa_ * kPow10[scale - other.scale_];
    u128 sum = 0;
    bool negative = negative_;
    // Mantissas carry no sign, so equal signs add. Otherwise the smaller magnitude is taken from
    // the larger, and the sign of the larger wins.
    if (negative_ == other.negative_) {
      sum = a + b;
    } else if (a >= b) {
      sum = a - b;
    } else {
      sum = b - a;
      negative = other.negative_;
    }
    // A sum of 2^96 or more needs a smaller scale and falls through to the wide path, which rounds
    // it.
    if (sum < kMantissaLimit) return Decimal(sum, scale, negative);
  }
  // One operand already has the target scale; the other is multiplied exactly, so rounding happens
  // once, in `fit`.
  const U256 a = scale == scale_ ? wide(mantissa_) : multiply(mantissa_, kPow10[scale - scale_]);
  const U256 b = scale == other.scale_ ? wide(other.mantissa_) : multiply(other.mantissa_, kPow10[scale - other.scale_]);
  U256 sum;
  bool negative = negative_;
  if (negative_ == other.negative_) {
    sum = add(a, b);
  } else if (compare(a, b) >= 0) {
    sum = subtract(a, b);
  } else {
    sum = subtract(b, a);
    negative = other.negative_;
  }
  auto parts = fit(sum, scale, false);
  if (!parts) return std::unexpected(parts.error());
  return Decimal(parts->mantissa, parts->scale, negative);
}

std::expected<Decimal, DecimalError> Decimal::checked_sub(const Decimal& other) const {
  // Shares all of addition's rounding and overflow behaviour.
  return checked_add(other.negated());
}

std::expected<Decimal, DecimalError> Decimal::checked_mul(const Decimal& other) const {
  // The exact product is below 2^192 and its scale can reach 56; `fit` brings both back into
  // range. For 1.5 * 0.25 it is 15 * 25 = 375 at scale 3, which is 0.375.
  auto parts = fit(multiply(mantissa_, other.mantissa_), std::int64_t{scale_} + other.scale_, false);
  if (!parts) return std::unexpected(parts.error());
  return Decimal(parts->mantissa, parts->scale, negative_ != other.negative_);
}

std::expected<Decimal, DecimalError> Decimal::checked_div(const Decimal& other) const {
  if (other.mantissa_ == 0) return std::unexpected(DecimalError::division_by_zero);
  const bool negative = negative_ != other.negative_;
  const auto make = [negative](std::expected<Parts, DecimalError> parts) -> std::expected<Decimal, DecimalError> {
    if (!parts) return std::unexpected(parts.error());
    return Decimal(parts->mantissa, parts->scale, negative);
  };
  // The quotient at the smallest scale the operands allow: m1 * 10^e / m2 at scale `base`.
  const u32 base = scale_ >= other.scale_ ? scale_ - other.scale_ : 0;
  // Non-zero only when the divisor has the larger scale. For 1 / 0.25, base is 0 and e is 2, so
  // 100 / 25 gives 4.
  const u32 e = base + other.scale_ - scale_;
  const U256 numerator = e == 0 ? wide(mantissa_) : multiply(mantissa_, kPow10[e]);
  u128 r0 = 0;
  const U256 q0 = divide(numerator, other.mantissa_, &r0);
  if (r0 == 0) return make(fit(q0, base, false));
  // The whole part already exceeds 96 bits, so digits must go. The non-zero remainder is passed on
  // as `sticky` to break ties correctly.
  if (!fits_mantissa(q0)) return make(fit(q0, base, true));
  // Inexact so far: extend by d digits, to scale 28 or to 29 significant digits, whichever comes
  // first (no larger scale can fit), and round on the remainder.
  const u128 q0_low = low_u128(q0);
  // 1 / 3 has q0 = 0 and gets 28 more digits, up to the scale limit; 1000 / 3 has q0 = 333 and
  // gets 26, to 29 digits in all.
  const u32 d = std::min<u32>(kMaxScale - base, static_cast<u32>(29 - (q0_low == 0 ? 0 : decimal_digits(q0_low))));
  const u128 divisor = other.mantissa_;
  u128 tail = 0;
  u128 r = 0;
  // Stays in 128-bit arithmetic when r0 * 10^d cannot overflow. Both branches give the same
  // quotient and remainder.
  if (r0 <= kProductLimit[d]) {
    const u128 n = r0 * kPow10[d];
    tail = n / divisor;
    r = n - tail * divisor;
  } else {
    tail = low_u128(divide(multiply(r0, kPow10[d]), divisor, &r));  // tail < 10^d
  }
  u128 q = q0_low * kPow10[d] + tail;  // below 10^29
  const u32 scale = base + d;
  if (r == 0) {
    // Exact after all: take the smallest scale that holds it.
    U256 wq = wide(q);
    // 1 / 8 arrives as 125 * 10^25 at scale 28. Removing 25 zeros gives 125 at scale 3, that is
    // 0.125. At most d zeros may go, so the scale never falls under `base`.
    const int removed = strip_zeros(wq, static_cast<int>(d));
    return make(fit(wq, std::int64_t{scale} - removed, false));
  }
  // Compares the remainder with half the divisor, and a tie goes to the even digit. For 2 / 3, r
  // is 2 and divisor - r is 1, so the last 6 becomes 7.
  const bool up = r > divisor - r || (r == divisor - r && (q & 1) != 0);
  if (q + (up ? 1 : 0) < kMantissaLimit) return Decimal(q + (up ? 1 : 0), scale, negative);
  // 29 digits that reach 2^96 once rounded: one place less, rounded on the last digit and the
  // remainder together (the result is below 10^28 + 1, so it fits).
  if (scale == 0) return std::unexpected(DecimalError::overflow);
  return Decimal(low_u128(round_div_pow10(wide(q), 1, true)), scale - 1, negative);
}

Decimal Decimal::round_dp(std::uint32_t dp, RoundingMode mode) const {
  // Rounding never adds digits: 1.5 rounded to 3 places stays 1.5 and is not turned into 1.500.
  if (dp >= scale_) return *this;
  const u128 p = kPow10[scale_ - dp];
  const u128 q = mantissa_ / p;
  const u128 r = mantissa_ - q * p;
  bool up = false;
  switch (mode) {
    case RoundingMode::half_away_from_zero:
      // Works on the magnitude, so a tie moves away from zero for both signs: 2.5 gives 3 and -2.5
      // gives -3, where half_even gives 2 and -2.
      up = r >= p - r;
      break;
    case RoundingMode::half_even:
      up = r > p - r || (r == p - r && (q & 1) != 0);
      break;
    case RoundingMode::toward_zero:
      break;
  }
  return Decimal(q + (up ? 1 : 0), dp, negative_);
}

std::optional<std::int64_t> Decimal::to_i64() const {
  // Drops the fraction without rounding, so 2.9 gives 2 and -2.9 gives -2.
  const u128 whole = scale_ == 0 ? mantissa_ : mantissa_ / kPow10[scale_];
  constexpr u128 kTwo63 = u128{1} << 63;
  if (!negative_) {
    if (whole >= kTwo63) return std::nullopt;
    return static_cast<std::int64_t>(whole);
  }
  if (whole > kTwo63) return std::nullopt;
  // 2^63 exists only as a negative number. It needs its own case because the cast below could not
  // hold it before the negation.
  if (whole == kTwo63) return INT64_MIN;
  return -static_cast<std::int64_t>(whole);
}

Decimal Decimal::normalized() const {
  u128 m = mantissa_;
  u32 s = scale_;
  if (m == 0) return Decimal();
  // Stops at scale 0, so 1.500 becomes 1.5 but 100 stays 100.
  while (s > 0 && m % 10 == 0) {
    m /= 10;
    --s;
  }
  return Decimal(m, s, negative_);
}

Decimal Decimal::abs() const { return Decimal(mantissa_, scale_, false); }

Decimal Decimal::negated() const { return Decimal(mantissa_, scale_, !negative_); }

std::string Decimal::to_string() const {
  // Mantissa digits in two chunks of at most 19 digits each (it is below 10^29).
  char digits[40];
  const u128 chunk = kPow10[19];
  const u64 high = static_cast<u64>(mantissa_ / chunk);
  const u64 low = static_cast<u64>(mantissa_ % chunk);
  char* end = digits;
  if (high != 0) {
    end = std::to_chars(digits, digits + sizeof digits, high).ptr;
    char* low_end = std::to_chars(end, digits + sizeof digits, low).ptr;
    const std::size_t written = static_cast<std::size_t>(low_end - end);
    // The low part must fill 19 places or its digits would shift in value: 42 moves to the last
    // two places behind 17 zeros. Source and target can overlap, so the copy runs from the end.
    std::copy_backward(end, low_end, end + 19);  // zero-pad the low chunk to 19 digits
    std::fill(end, end + (19 - written), '0');
    end += 19;
  } else {
    end = std::to_chars(digits, digits + sizeof digits, low).ptr;
  }
  std::string_view body(digits, static_cast<std::size_t>(end - digits));
  std::string out;
  out.reserve(body.size() + scale_ + 3);
  if (negative_) out.push_back('-');
  // No whole-number digit is left, so zeros are supplied: 5 at scale 3 gives "0.005". Trailing
  // zeros are kept as stored, so 150 at scale 2 gives "1.50".
  if (body.size() <= scale_) {
    out += "0.";
    out.append(scale_ - body.size(), '0');
    out += body;
  } else {
    out += body.substr(0, body.size() - scale_);
    if (scale_ > 0) {
      out.push_back('.');
      out += body.substr(body.size() - scale_);
    }
  }
  return out;
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
  if (negative_ != other.negative_) return negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
  int c = 0;
  if (scale_ == other.scale_) {
    c = mantissa_ < other.mantissa_ ? -1 : (mantissa_ > other.mantissa_ ? 1 : 0);
  } else {
    const u32 scale = std::max(scale_, other.scale_);
    // Aligned mantissas can exceed 128 bits, so they are compared in 256. The comparison is by
    // value: 1.5 and 1.50 rank equal.
    c = compare(multiply(mantissa_, kPow10[scale - scale_]), multiply(other.mantissa_, kPow10[scale - other.scale_]));
  }
  // Of two negative numbers the one with the larger magnitude is the smaller.
  if (negative_) c = -c;
  return c < 0 ? std::strong_ordering::less : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

Decimal float_to_decimal(double v) {
  // NaN and the infinities have no decimal value and give the default Decimal.
  if (!std::isfinite(v)) return Decimal();
  // The shortest round-trip digits, then written out positionally.
  char sci[64];
  const auto res = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  const std::string_view s(sci, static_cast<std::size_t>(res.ptr - sci));
  const std::size_t e_pos = s.find('e');
  std::size_t start = 0;
  std::string text;
  if (s[0] == '-') {
    text.push_back('-');
    start = 1;
  }
  std::string digits;
  for (std::size_t i = start; i < e_pos; ++i) {
    if (s[i] != '.') digits.push_back(s[i]);
  }
  int exponent = 0;
  std::string_view exp_text = s.substr(e_pos + 1);
  // std::to_chars writes "e+02", but std::from_chars does not accept a plus sign.
  if (exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  const int int_digits = exponent + 1;  // digits before the point
  // 1.5e+02 has digits "15" and three places before the point, so one zero is appended: "150".
  if (int_digits >= static_cast<int>(digits.size())) {
    text += digits;
    text.append(static_cast<std::size_t>(int_digits) - digits.size(), '0');
  } else if (int_digits > 0) {
    // 1.25e+01 puts the point after two digits: "12.5".
    text.append(digits, 0, static_cast<std::size_t>(int_digits));
    text.push_back('.');
    text.append(digits, static_cast<std::size_t>(int_digits));
  } else {
    text += "0.";
    // 1.5e-03 has int_digits = -2, so two zeros go between the point and the digits: "0.0015".
    text.append(static_cast<std::size_t>(-int_digits), '0');
    text += digits;
  }
  auto d = Decimal::parse(text);
  if (!d && text.find_first_of("eE") != std::string::npos) d = Decimal::parse_scientific(text);
  // A finite double too large for 96 bits, such as 1e300, ends as the default value too, so the
  // caller cannot tell it from a NaN.
  return d.value_or(Decimal());
}

}  // namespace velto
