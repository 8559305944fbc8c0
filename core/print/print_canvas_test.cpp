#include "core/print/print_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velto::print {
namespace {

TEST(PrintCanvas, ScalesItsGeometryFromTheClampedWidth) {
  struct Case {
    std::uint32_t asked;
    std::int32_t width, margin, end_gap;
    std::uint32_t logo_w, logo_h;
  };
  for (const Case& c : {Case{576, 576, 16, 28, 792, 216}, Case{384, 384, 11, 19, 528, 144},
                        Case{32, 64, 2, 3, 88, 24}, Case{10000, 4096, 114, 199, 5632, 1536}}) {
    SCOPED_TRACE(c.asked);
    const PrintCanvas canvas = new_print_canvas(c.asked);
    EXPECT_EQ(canvas.width, c.width);
    EXPECT_EQ(canvas.margin, c.margin);
    EXPECT_EQ(canvas.y, c.margin);
    EXPECT_EQ(canvas.end_gap, c.end_gap);
    EXPECT_EQ(canvas.logo_max_w, c.logo_w);
    EXPECT_EQ(canvas.logo_max_h, c.logo_h);
    EXPECT_EQ(canvas.ink.rows(), 0u);
  }
}

TEST(PrintCanvas, FloatConversionsSaturateAndRoundHalfAwayFromZero) {
  EXPECT_EQ(round_i32(2.5f), 3);
  EXPECT_EQ(round_i32(-2.5f), -3);
  EXPECT_EQ(round_i32(std::nanf("")), 0);
  EXPECT_EQ(sat_i32(3e9f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(sat_i32(-3e9f), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(sat_u32(-1.0f), 0u);
  EXPECT_EQ(sat_u32(5e9f), std::numeric_limits<std::uint32_t>::max());
}

TEST(PrintCanvas, InkGrowsInWholeRowsToTheLowestDotAndPrintsFrom128) {
  InkRaster ink{{}, 100};
  raise_ink(ink, 5, 3, 127);
  ASSERT_EQ(ink.rows(), 4u);  // rows 0..2 come in blank: the top margin reaches the paper
  EXPECT_FALSE(ink.black(5, 3));  // faint ink grows the paper but prints white
  raise_ink(ink, 5, 3, 128);
  raise_ink(ink, 5, 3, 60);  // a fainter dot over it leaves it black
  EXPECT_TRUE(ink.black(5, 3));
  EXPECT_FALSE(ink.black(4, 3));
  EXPECT_FALSE(ink.black(6, 3));
  // Off the paper: dropped, no growth.
  raise_ink(ink, -1, 10, 255);
  raise_ink(ink, 100, 10, 255);
  raise_ink(ink, 0, -1, 255);
  raise_ink(ink, 0, static_cast<std::int32_t>(max_rows), 255);
  EXPECT_EQ(ink.rows(), 4u);
  fill_black(ink, 10, 10, 50, 2);
  fill_black(ink, 10, 20, 50, 0);
  EXPECT_EQ(ink.rows(), 4u);
  // A rectangle far beyond the paper is clipped, not walked.
  fill_black(ink, -2000000000, 2000000000, 6, 1);
  EXPECT_EQ(ink.rows(), 7u);
  EXPECT_TRUE(ink.black(0, 6));
  EXPECT_TRUE(ink.black(99, 6));
  EXPECT_EQ(ink.bytes[6 * 13 + 12], 0xF0);  // dots 96..99; the low 4 bits are pad and stay 0
}

TEST(PrintCanvas, MonoRasterThresholdsAt128WithTheLeftmostDotInTheTopBit) {
  InkRaster ink{{}, 500};  // not a multiple of 8: 63 bytes a row, 4 pad bits
  raise_ink(ink, 0, 0, 128);
  raise_ink(ink, 9, 0, 255);
  raise_ink(ink, 10, 0, 127);
  raise_ink(ink, 499, 1, 200);
  const MonoRaster mono = to_mono_raster(ink);
  ASSERT_EQ(mono.rows, 2u);
  ASSERT_EQ(mono.bytes.size(), 126u);
  EXPECT_EQ(mono.bytes[0], 0x80);
  EXPECT_EQ(mono.bytes[1], 0x40);
  EXPECT_EQ(mono.bytes[63 + 62], 0x10);  // dots 496..499 fill the top nibble; the low 4 bits are pad
  EXPECT_TRUE(to_mono_raster(InkRaster{{}, 576}).bytes.empty());
}

// The row-at-a-time paths (a row of values, a black rectangle) against the same drawing made dot
// by dot, at widths around a byte, beside a model of the grey ink each dot took (the larger of
// what was drawn on it): a dot prints black where the model holds 128 or more.
TEST(PrintCanvas, RowPathsMatchDrawingDotByDot) {
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (const std::size_t width : {64u, 65u, 79u, 80u, 81u, 127u, 500u, 576u}) {
    InkRaster by_dot{{}, width}, by_row{{}, width};
    std::vector<std::uint8_t> grey(14 * width, 0);
    std::vector<std::uint8_t> values(width + 40);
    for (std::int32_t y = 0; y < 12; ++y) {
      // Rows with bare paper at both ends, one wholly bare, and spans running off either edge.
      for (auto& v : values) v = (next() >> 24) % 3 == 0 ? 0 : static_cast<std::uint8_t>(next() >> 24);
      if (y == 5) std::fill(values.begin(), values.end(), 0);
      const std::int32_t x = static_cast<std::int32_t>(next() % 60) - 20;
      for (std::size_t i = 0; i < values.size(); ++i) {
        const std::int64_t c = x + static_cast<std::int64_t>(i);
        if (values[i] == 0) continue;
        raise_ink(by_dot, static_cast<std::int32_t>(c), y, values[i]);
        if (c >= 0 && c < static_cast<std::int64_t>(width)) {
          auto& g = grey[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(c)];
          g = std::max(g, values[i]);
        }
      }
      raise_ink_row(by_row, x, y, values.data(), values.size());
    }
    // Black bars over two more rows, each starting and ending at every place in a byte.
    for (std::int32_t y = 12; y < 14; ++y) {
      const auto x0 = static_cast<std::int32_t>(next() % 20) - 4;
      const auto x1 = x0 + 1 + static_cast<std::int32_t>(next() % width);
      fill_black(by_row, x0, x1, y, 1);
      for (std::int32_t c = x0; c < x1; ++c) {
        raise_ink(by_dot, c, y, 255);
        if (c >= 0 && c < static_cast<std::int32_t>(width)) grey[static_cast<std::size_t>(y) * width + c] = 255;
      }
    }
    ASSERT_EQ(by_row.bytes, by_dot.bytes) << width;
    MonoRaster expected{std::vector<std::uint8_t>(by_dot.rows() * ((width + 7) / 8), 0),
                        static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(by_dot.rows())};
    for (std::size_t r = 0; r < by_dot.rows(); ++r)
      for (std::size_t c = 0; c < width; ++c)
        if (grey[r * width + c] >= 128)
          expected.bytes[r * expected.bytes_per_row() + c / 8] |= static_cast<std::uint8_t>(0x80u >> (c % 8));
    EXPECT_EQ(to_mono_raster(by_dot), expected) << width;
  }
}

TEST(PrintCanvas, RuleIsTwoRowsOverTheTextAreaAtEveryWidth) {
  for (auto [width, first, last] : {std::tuple{576u, 16, 559}, std::tuple{384u, 11, 372}}) {
    PrintCanvas canvas = new_print_canvas(width);
    canvas.y = 40;
    draw_rule(canvas);
    EXPECT_EQ(canvas.y, 40);
    ASSERT_EQ(canvas.ink.rows(), 42u);
    for (std::size_t row : {39u, 40u, 41u}) {
      const bool on = row != 39;
      EXPECT_FALSE(canvas.ink.black(first - 1, row));
      EXPECT_EQ(canvas.ink.black(first, row), on);
      EXPECT_EQ(canvas.ink.black(last, row), on);
      EXPECT_FALSE(canvas.ink.black(last + 1, row));
    }
  }
}

}  // namespace
}  // namespace velto::print
