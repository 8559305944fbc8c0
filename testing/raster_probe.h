// Measuring printed pictures in tests: single dots, the rows that hold a rule across given
// columns, and the extent of the ink in a row. Header-only, over testing::MonoPicture.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "testing/mono_png.h"

namespace velto::testing {

inline bool dot(const MonoPicture& p, std::int64_t x, std::int64_t y) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.rows) return false;
  const std::size_t bpr = (p.width + 7) / 8;
  return (p.bytes[static_cast<std::size_t>(y) * bpr + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
}

// The first and last inked column of row y; none for a bare row.
inline std::optional<std::pair<std::uint32_t, std::uint32_t>> ink_span(const MonoPicture& p, std::uint32_t y) {
  std::optional<std::pair<std::uint32_t, std::uint32_t>> out;
  for (std::uint32_t x = 0; x < p.width; ++x)
    if (dot(p, x, y)) out = out ? std::pair{out->first, x} : std::pair{x, x};
  return out;
}

// Rows whose ink is exactly the columns first..last, all inked (a rule or a box edge there).
inline std::vector<std::uint32_t> solid_rows(const MonoPicture& p, std::uint32_t first, std::uint32_t last) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t y = 0; y < p.rows; ++y) {
    bool solid = !dot(p, first - 1, y) && !dot(p, last + 1, y);
    for (std::uint32_t x = first; solid && x <= last; ++x) solid = dot(p, x, y);
    if (solid && ink_span(p, y) == std::pair{first, last}) out.push_back(y);
  }
  return out;
}

// Runs of consecutive rows in a sorted row list: (first row, count).
inline std::vector<std::pair<std::uint32_t, std::uint32_t>> row_runs(const std::vector<std::uint32_t>& rows) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (std::uint32_t y : rows) {
    if (!out.empty() && out.back().first + out.back().second == y) {
      ++out.back().second;
    } else {
      out.push_back({y, 1});
    }
  }
  return out;
}

}  // namespace velto::testing
