#include "core/print/print_canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/print/text_engine.h"

namespace velto::print {

std::int32_t sat_i32(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::uint32_t sat_u32(float v) {
  if (std::isnan(v) || v <= 0.0f) return 0;
  if (v >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

std::int32_t round_i32(float v) { return sat_i32(std::round(v)); }

PrintCanvas::PrintCanvas() = default;
PrintCanvas::PrintCanvas(PrintCanvas&&) noexcept = default;
PrintCanvas& PrintCanvas::operator=(PrintCanvas&&) noexcept = default;
PrintCanvas::~PrintCanvas() = default;

PrintCanvas new_print_canvas(std::uint32_t width) {
  PrintCanvas c;
  c.fonts = std::make_unique<TextEngine>();
  c.width = static_cast<std::int32_t>(std::clamp<std::uint32_t>(width, 64, 4096));
  c.scale = static_cast<float>(c.width) / 576.0f;
  c.margin = c.scaled(16);
  c.y = c.margin;
  c.end_gap = c.scaled(28);
  c.logo_max_w = sat_u32(std::round(792.0f * c.scale));
  c.logo_max_h = sat_u32(std::round(216.0f * c.scale));
  c.ink.width = static_cast<std::size_t>(c.width);
  return c;
}

void raise_ink(GreyRaster& ink, std::int32_t x, std::int32_t y, std::uint8_t value) {
  if (x < 0 || y < 0 || static_cast<std::size_t>(x) >= ink.width) return;
  const auto row = static_cast<std::size_t>(y);
  if (row >= max_rows) return;
  if (row >= ink.rows()) ink.bytes.resize((row + 1) * ink.width, 0);
  auto& dot = ink.bytes[row * ink.width + static_cast<std::size_t>(x)];
  dot = std::max(dot, value);
}

void fill_black(GreyRaster& ink, std::int32_t x0, std::int32_t x1, std::int32_t y, std::int32_t h) {
  if (h <= 0 || x0 >= x1) return;
  // Clip first so a huge rectangle costs only what lands on the paper.
  const std::int64_t cx0 = std::max<std::int64_t>(x0, 0);
  const std::int64_t cx1 = std::min<std::int64_t>(x1, static_cast<std::int64_t>(ink.width));
  const std::int64_t cy0 = std::max<std::int64_t>(y, 0);
  const std::int64_t cy1 = std::min<std::int64_t>(static_cast<std::int64_t>(y) + h, max_rows);
  for (std::int64_t r = cy0; r < cy1; ++r)
    for (std::int64_t c = cx0; c < cx1; ++c)
      raise_ink(ink, static_cast<std::int32_t>(c), static_cast<std::int32_t>(r), 255);
}

void draw_rule(PrintCanvas& canvas) {
  fill_black(canvas.ink, canvas.margin, canvas.width - canvas.margin, canvas.y, 2);
}

MonoRaster to_mono_raster(GreyRaster ink) {
  MonoRaster out;
  out.width = static_cast<std::uint32_t>(ink.width);
  out.rows = static_cast<std::uint32_t>(ink.rows());
  const std::size_t bpr = out.bytes_per_row();
  out.bytes.assign(out.rows * bpr, 0);
  for (std::size_t r = 0; r < out.rows; ++r) {
    const std::uint8_t* src = ink.bytes.data() + r * ink.width;
    std::uint8_t* dst = out.bytes.data() + r * bpr;
    for (std::size_t x = 0; x < ink.width; ++x)
      if (src[x] & 0x80) dst[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
  }
  return out;
}

}  // namespace velto::print
