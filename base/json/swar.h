// Byte-parallel scanning the reader and the writer share: eight (or sixteen) bytes of a string at once;
// the UTF-8 rule every strict string check applies; the key prefix both key sorts order by.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velto::json::swar {

// What the lead byte `c` (from 0x80 on) of a well-formed UTF-8 sequence allows: the sequence's
// length `n` and the range [lo, hi] of its second byte (no overlong forms, no surrogates, nothing
// past U+10FFFF; later bytes are continuations). False for a byte that leads no sequence.
inline bool utf8_lead(unsigned char c, std::size_t& n, unsigned char& lo, unsigned char& hi) {
  lo = 0x80;
  hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return false;
  }
  return true;
}

// A key's first eight bytes as a number whose order is their byte order (zero-padded): most keys of
// an object are ordered by it alone. Short keys are read byte by byte, so the loads stay whole.
inline std::uint64_t key_prefix(std::string_view key) {
  std::uint64_t x = 0;
  if (key.size() >= 8) {
    std::memcpy(&x, key.data(), 8);
    if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
    return x;
  }
  for (std::size_t i = 0; i < key.size(); ++i) x |= std::uint64_t{static_cast<unsigned char>(key[i])} << (56 - 8 * i);
  return x;
}

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The first byte in [p, end) that ends a plain run of a JSON string: `"`, `\`, a control
// character and, with kNonAscii, a byte from 0x80 on; `end` when there is none.
template <bool kNonAscii>
inline const char* find_string_stop(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i low;
    if constexpr (kNonAscii) {
      low = _mm_cmplt_epi8(x, space);  // signed: bytes from 0x80 are negative, so flagged too
    } else {
      // Unsigned "below 0x20": max(x, 0x20) == x fails exactly for those bytes.
      low = _mm_xor_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, space), x), _mm_set1_epi8(-1));
    }
    const __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)), low);
    const int bits = _mm_movemask_epi8(m);
    if (bits != 0) return p + std::countr_zero(static_cast<unsigned>(bits));
    p += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t x;
      std::memcpy(&x, p, 8);
      const std::uint64_t q = x ^ (kOnes * '"');
      const std::uint64_t b = x ^ (kOnes * '\\');
      // Below 0x20 (and from 0x80 with kNonAscii); the lowest flagged byte is exact.
      const std::uint64_t low = kNonAscii ? ((x - kOnes * 0x20) | x) : ((x - kOnes * 0x20) & ~x);
      const std::uint64_t m = (((q - kOnes) & ~q) | ((b - kOnes) & ~b) | low) & kHighs;
      if (m != 0) return p + std::countr_zero(m) / 8;
      p += 8;
    }
  }
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20 || (kNonAscii && c >= 0x80)) return p;
  }
  return end;
}

}  // namespace velto::json::swar
