// PrintCanvas: the surface every printed document (receipt, kitchen chit, till report) is drawn on.
//
// A canvas is exactly as wide as the paper in dots (clamped to 64..4096) and unbounded downwards.
// Drawing raises ink on dots with a coverage of 0 (bare paper) to 255 (full ink); a dot prints
// black once anything raised it to 128 or more, so the canvas keeps the printed bit of each dot
// alone, in the printer's own layout (MonoRaster), and never holds a grey picture of the page.
// Layouts draw top to bottom at the cursor `y` and move it down themselves. All geometry is designed at 576 dots and multiplied
// by `scale` (width / 576, a 32-bit float) so a layout prints proportionally on any paper.
//
// Guarantees:
//   - every dot is drawn as raise_ink draws it: it prints black when it is raised to 128 or more
//     and stays as it was otherwise (ink 127 prints white, 128 black); dots left of 0, above 0 or
//     at/after `width` are dropped silently;
//   - the ink raster only grows, in whole rows of bare paper, down to the lowest row drawn with any
//     ink above 0 (never to `y`); its first growth takes room for 256 KB of rows (then twice the
//     room), so drawing down a document seldom copies the rows already drawn;
//   - it stops at max_rows (32,768 rows: four metres of paper); drawing below is dropped, so no
//     outside text can make a render ask for unbounded memory;
//   - to_mono_raster hands the finished bits over as they are.
//
// A canvas belongs to one thread for one document; it shares nothing but the read-only embedded
// font bytes with other canvases. No operation here reports an error.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velto::print {

class TextEngine;

// Round half away from zero of a float, saturated into int32 (NaN gives 0).
std::int32_t round_i32(float v);
// Saturating float -> int32 / uint32 conversions (NaN gives 0); no rounding.
std::int32_t sat_i32(float v);
std::uint32_t sat_u32(float v);

// A finished 1-bit image: rows x ceil(width / 8) bytes, top row first; in a row byte k holds dots
// 8k..8k+7 with the most significant bit the leftmost dot; 1 is black; pad bits are 0.
struct MonoRaster {
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t rows = 0;

  std::size_t bytes_per_row() const { return (static_cast<std::size_t>(width) + 7) / 8; }
  bool operator==(const MonoRaster&) const = default;
};

inline constexpr std::size_t max_rows = 32768;

// The ink of a document being drawn: MonoRaster's layout (rows x ceil(width / 8) bytes, the
// leftmost dot the most significant bit, 1 black, pad bits 0), growing downwards as it is drawn.
struct InkRaster {
  std::vector<std::uint8_t> bytes;
  std::size_t width = 0;

  std::size_t bytes_per_row() const { return (width + 7) / 8; }
  std::size_t rows() const { return width == 0 ? 0 : bytes.size() / bytes_per_row(); }
  // Whether the dot prints black; false off the raster.
  bool black(std::size_t x, std::size_t y) const {
    return x < width && y < rows() && (bytes[y * bytes_per_row() + (x >> 3)] & (0x80u >> (x & 7))) != 0;
  }
};

struct PrintCanvas {
  std::unique_ptr<TextEngine> fonts;  // the embedded fonts, shaper and glyph cache of this canvas
  InkRaster ink;
  std::int32_t width = 0;
  std::int32_t y = 0;
  float scale = 1.0f;
  std::int32_t margin = 0;
  std::int32_t end_gap = 0;
  std::uint32_t logo_max_w = 0;
  std::uint32_t logo_max_h = 0;
  // The document reads right to left: every paragraph is laid out right to left and the text
  // operations mirror their rows (see text_draw.h). Set by the layout from its language.
  bool right_to_left = false;

  PrintCanvas();
  PrintCanvas(PrintCanvas&&) noexcept;
  PrintCanvas& operator=(PrintCanvas&&) noexcept;
  ~PrintCanvas();

  // round(n x scale): a length given in dots at 576 on this paper.
  std::int32_t scaled(float n) const { return round_i32(n * scale); }
};

// A canvas for one document: width clamped to 64..4096, scale = width / 576, margin and first y
// round(16 x scale), end gap round(28 x scale), logo bounds round(792 x scale) x round(216 x scale);
// its own text engine over the embedded fonts.
PrintCanvas new_print_canvas(std::uint32_t width);

// The one drawing primitive (above): ink `value` on the dot (x, y).
void raise_ink(InkRaster& ink, std::int32_t x, std::int32_t y, std::uint8_t value);
// raise_ink of `n` dots from (x, y) rightwards, values[i] at x + i: the same result, one row at a time.
void raise_ink_row(InkRaster& ink, std::int32_t x, std::int32_t y, const std::uint8_t* values, std::size_t n);
// The black dots of `from` (a raster as wide as `ink`) drawn on `ink` from row y down, as raising
// each of them with full ink would: `ink` grows to the lowest row of `from` with a black dot.
void raise_ink_rows(InkRaster& ink, std::int32_t y, const InkRaster& from);
// Grows the raster with rows of bare paper to at least `rows`; false when that passes max_rows.
bool ensure_ink_rows(InkRaster& ink, std::size_t rows);
// Columns x0..x1-1 of rows y..y+h-1 to full ink; nothing when h <= 0 or x0 >= x1.
void fill_black(InkRaster& ink, std::int32_t x0, std::int32_t x1, std::int32_t y, std::int32_t h);
// Dots x0..x1-1 of one row of `ink`'s bytes (0 <= x0 < x1 <= width) printed black.
void set_black_dots(std::uint8_t* row, std::size_t x0, std::size_t x1);
// A horizontal rule two rows thick (at every width) across the text area at y; y is not moved.
void draw_rule(PrintCanvas& canvas);
MonoRaster to_mono_raster(InkRaster ink);

}  // namespace velto::print
