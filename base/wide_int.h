// 128-bit intermediates for sums of money, and their way back into 64 bits: saturated at the
// int64 limits, or refused when out of range.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace velto {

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

}  // namespace velto
