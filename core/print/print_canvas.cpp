/*
 * Keeps a document's ink as packed bits in one raster that grows downwards. The drawing functions
 * clip to the paper, have ensure_ink_rows add the missing rows, then only OR bits in, so black
 * dots stay black and the order of drawing does not change the result. Growing can move the bytes,
 * so a row pointer must be taken after ensure_ink_rows, not before. to_mono_raster ends the work
 * by handing the bytes over.
 */
#include "core/print/print_canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/print/text_engine.h"

namespace velto::print {

namespace {

// The raster's first room: about 3,600 rows at 576 dots, more than a long receipt.
constexpr std::size_t kFirstInkBytes = std::size_t{256} << 10;

// Applied to each value on its own: two faint values on one dot do not add up to black.
constexpr std::uint8_t kBlackFrom = 128;

}  // namespace

std::int32_t sat_i32(float v) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  // As a float this limit is 2^31; the next float below it, 2147483520, still fits the cast.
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

// These are defaulted here because destroying the unique_ptr needs the complete TextEngine, which
// the header only declares.
PrintCanvas::PrintCanvas() = default;
PrintCanvas::PrintCanvas(PrintCanvas&&) noexcept = default;
PrintCanvas& PrintCanvas::operator=(PrintCanvas&&) noexcept = default;
PrintCanvas::~PrintCanvas() = default;

PrintCanvas new_print_canvas(std::uint32_t width) {
  PrintCanvas c;
  c.fonts = std::make_unique<TextEngine>();
  c.width = static_cast<std::int32_t>(std::clamp<std::uint32_t>(width, 64, 4096));
  c.scale = static_cast<float>(c.width) / 576.0f;
  // scaled() reads scale, so width and scale must be set first. At 384 dots scale is 0.667 and the
  // margin round(10.67) = 11.
  c.margin = c.scaled(16);
  c.y = c.margin;
  c.end_gap = c.scaled(28);
  c.logo_max_w = sat_u32(std::round(792.0f * c.scale));
  c.logo_max_h = sat_u32(std::round(216.0f * c.scale));
  c.ink.width = static_cast<std::size_t>(c.width);
  return c;
}

// Never shrinks the raster. A width of 0 is refused, which also keeps the divisions by bytes per
// row below from dividing by zero.
bool ensure_ink_rows(InkRaster& ink, std::size_t rows) {
  if (rows > max_rows || ink.width == 0) return false;
  if (rows <= ink.rows()) return true;
  const std::size_t bpr = ink.bytes_per_row();
  if (rows * bpr > ink.bytes.capacity()) {
    // Room for a whole document at once (then twice as much each time), so drawing down the paper
    // never copies the rows already drawn; the rows themselves still come in only as drawn.
    const std::size_t first = std::max<std::size_t>(kFirstInkBytes / bpr, 1);
    // At 576 dots a row is 72 bytes, so the first room is 262144 / 72 = 3,640 rows and the next
    // about 7,280, capped at max_rows.
    const std::size_t room = std::min(max_rows, std::max({rows, first, 2 * (ink.bytes.capacity() / bpr)}));
    ink.bytes.reserve(room * bpr);
  }
  // New bytes are 0, which is bare paper and also keeps the pad bits clear.
  ink.bytes.resize(rows * bpr, 0);
  return true;
}

// x0 = 3, x1 = 13 gives head 0x1F (dots 3..7) in byte 0 and tail 0xF8 (dots 8..12) in byte 1. An
// empty range must not be passed: x1 - 1 would wrap at 0.
void set_black_dots(std::uint8_t* row, std::size_t x0, std::size_t x1) {
  const std::size_t b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  const auto head = static_cast<std::uint8_t>(0xFFu >> (x0 & 7));
  const auto tail = static_cast<std::uint8_t>(0xFFu << (7 - ((x1 - 1) & 7)));
  if (b0 == b1) {
    // Both ends share a byte, so only the overlap counts: dots 2..4 give 0x3F & 0xF8 = 0x38.
    row[b0] |= head & tail;
    return;
  }
  row[b0] |= head;
  std::fill(row + b0 + 1, row + b1, std::uint8_t{0xFF});
  row[b1] |= tail;
}

void raise_ink(InkRaster& ink, std::int32_t x, std::int32_t y, std::uint8_t value) {
  if (x < 0 || y < 0 || static_cast<std::size_t>(x) >= ink.width) return;
  const auto row = static_cast<std::size_t>(y);
  // Growth comes before the threshold, so faint ink still lengthens the paper.
  if (!ensure_ink_rows(ink, row + 1)) return;
  if (value < kBlackFrom) return;
  const auto dot = static_cast<std::size_t>(x);
  ink.bytes[row * ink.bytes_per_row() + (dot >> 3)] |= static_cast<std::uint8_t>(0x80u >> (dot & 7));
}

void raise_ink_row(InkRaster& ink, std::int32_t x, std::int32_t y, const std::uint8_t* values, std::size_t n) {
  if (y < 0) return;
  // Clipped to the paper; only the part from the first to the last inked dot counts, so a row of
  // bare paper never grows the raster (as with raise_ink per dot).
  std::int64_t c0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(x));
  // c0 and c1 index `values`, not dots: with x = 60, 20 values and a width of 64, only values 0..3
  // remain.
  std::int64_t c1 = std::min<std::int64_t>(static_cast<std::int64_t>(n),
                                           static_cast<std::int64_t>(ink.width) - static_cast<std::int64_t>(x));
  while (c0 < c1 && values[c0] == 0) ++c0;
  while (c1 > c0 && values[c1 - 1] == 0) --c1;
  if (c0 >= c1) return;
  const auto row = static_cast<std::size_t>(y);
  if (!ensure_ink_rows(ink, row + 1)) return;
  std::uint8_t* dst = ink.bytes.data() + row * ink.bytes_per_row();
  for (std::int64_t c = c0; c < c1; ++c) {
    if (values[c] < kBlackFrom) continue;
    // The clipping above keeps x + c within 0..width - 1, so the cast cannot wrap.
    const auto dot = static_cast<std::size_t>(static_cast<std::int64_t>(x) + c);
    dst[dot >> 3] |= static_cast<std::uint8_t>(0x80u >> (dot & 7));
  }
}

void raise_ink_rows(InkRaster& ink, std::int32_t y, const InkRaster& from) {
  // The widths must match because whole bytes are combined at equal offsets.
  if (y < 0 || from.width != ink.width) return;
  const std::size_t bpr = ink.bytes_per_row();
  std::size_t rows = from.rows();
  while (rows > 0 && std::all_of(from.bytes.begin() + static_cast<std::ptrdiff_t>((rows - 1) * bpr),
                                 from.bytes.begin() + static_cast<std::ptrdiff_t>(rows * bpr),
                                 [](std::uint8_t b) { return b == 0; })) {
    --rows;
  }
  if (rows == 0) return;
  const auto top = static_cast<std::size_t>(y);
  // Rows past the limit are dropped, as drawing them one by one would drop them.
  if (top >= max_rows) return;
  // With top = 32,760 and 20 rows, 8 are kept.
  rows = std::min(rows, max_rows - top);
  if (!ensure_ink_rows(ink, top + rows)) return;
  std::uint8_t* dst = ink.bytes.data() + top * bpr;
  const std::uint8_t* src = from.bytes.data();
  for (std::size_t i = 0; i < rows * bpr; ++i) dst[i] |= src[i];
}

void fill_black(InkRaster& ink, std::int32_t x0, std::int32_t x1, std::int32_t y, std::int32_t h) {
  if (h <= 0 || x0 >= x1) return;
  // Clip first so a huge rectangle costs only what lands on the paper.
  const std::int64_t cx0 = std::max<std::int64_t>(x0, 0);
  const std::int64_t cx1 = std::min<std::int64_t>(x1, static_cast<std::int64_t>(ink.width));
  const std::int64_t cy0 = std::max<std::int64_t>(y, 0);
  // Added in 64 bits, since y + h can overflow int32. With y = -3 and h = 5, rows 0 and 1 remain.
  const std::int64_t cy1 = std::min<std::int64_t>(static_cast<std::int64_t>(y) + h, max_rows);
  if (cx0 >= cx1 || cy0 >= cy1) return;
  if (!ensure_ink_rows(ink, static_cast<std::size_t>(cy1))) return;
  const std::size_t bpr = ink.bytes_per_row();
  for (std::int64_t r = cy0; r < cy1; ++r) {
    set_black_dots(ink.bytes.data() + static_cast<std::size_t>(r) * bpr, static_cast<std::size_t>(cx0),
                   static_cast<std::size_t>(cx1));
  }
}

void draw_rule(PrintCanvas& canvas) {
  // At 576 dots this covers columns 16..559.
  fill_black(canvas.ink, canvas.margin, canvas.width - canvas.margin, canvas.y, 2);
}

MonoRaster to_mono_raster(InkRaster ink) {
  MonoRaster out;
  out.width = static_cast<std::uint32_t>(ink.width);
  // rows() is computed from the size of bytes, so it must be read before they are moved out.
  out.rows = static_cast<std::uint32_t>(ink.rows());
  out.bytes = std::move(ink.bytes);
  return out;
}

}  // namespace velto::print
