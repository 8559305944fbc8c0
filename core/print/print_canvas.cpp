#include "core/print/print_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/print/text_engine.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velto::print {

namespace {

// kReversedBits[b]: b with its bit order reversed (bit 0 becomes bit 7).
constexpr std::array<std::uint8_t, 256> kReversedBits = [] {
  std::array<std::uint8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned r = 0;
    for (unsigned i = 0; i < 8; ++i) r |= ((b >> i) & 1u) << (7 - i);
    t[b] = static_cast<std::uint8_t>(r);
  }
  return t;
}();

// The raster's first room: about 3,600 rows at 576 dots, more than a long receipt.
constexpr std::size_t kFirstInkBytes = std::size_t{2} << 20;

}  // namespace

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

void raise_dots(std::uint8_t* dst, const std::uint8_t* values, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_max_epu8(a, b));
  }
#endif
  for (; i < n; ++i) dst[i] = std::max(dst[i], values[i]);
}

bool all_bare(const std::uint8_t* values, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) != 0xFFFF) return false;
  }
#endif
  for (; i < n; ++i)
    if (values[i] != 0) return false;
  return true;
}

bool ensure_ink_rows(GreyRaster& ink, std::size_t rows) {
  if (rows > max_rows || ink.width == 0) return false;
  if (rows <= ink.rows()) return true;
  if (rows * ink.width > ink.bytes.capacity()) {
    // Room for a whole document at once (then twice as much each time), so drawing down the paper
    // never copies the rows already drawn; the rows themselves still come in only as drawn.
    const std::size_t first = std::max<std::size_t>(kFirstInkBytes / ink.width, 1);
    const std::size_t room = std::min(max_rows, std::max({rows, first, 2 * (ink.bytes.capacity() / ink.width)}));
    ink.bytes.reserve(room * ink.width);
  }
  ink.bytes.resize(rows * ink.width, 0);
  return true;
}

void raise_ink(GreyRaster& ink, std::int32_t x, std::int32_t y, std::uint8_t value) {
  if (x < 0 || y < 0 || static_cast<std::size_t>(x) >= ink.width) return;
  const auto row = static_cast<std::size_t>(y);
  if (!ensure_ink_rows(ink, row + 1)) return;
  auto& dot = ink.bytes[row * ink.width + static_cast<std::size_t>(x)];
  dot = std::max(dot, value);
}

void raise_ink_row(GreyRaster& ink, std::int32_t x, std::int32_t y, const std::uint8_t* values, std::size_t n) {
  if (y < 0) return;
  // Clipped to the paper; only the part from the first to the last inked dot counts, so a row of
  // bare paper never grows the raster (as with raise_ink per dot).
  std::int64_t c0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(x));
  std::int64_t c1 = std::min<std::int64_t>(static_cast<std::int64_t>(n),
                                           static_cast<std::int64_t>(ink.width) - static_cast<std::int64_t>(x));
  while (c0 < c1 && values[c0] == 0) ++c0;
  while (c1 > c0 && values[c1 - 1] == 0) --c1;
  if (c0 >= c1) return;
  const auto row = static_cast<std::size_t>(y);
  if (!ensure_ink_rows(ink, row + 1)) return;
  std::uint8_t* dst = ink.bytes.data() + row * ink.width + static_cast<std::size_t>(static_cast<std::int64_t>(x) + c0);
  raise_dots(dst, values + c0, static_cast<std::size_t>(c1 - c0));
}

void fill_black(GreyRaster& ink, std::int32_t x0, std::int32_t x1, std::int32_t y, std::int32_t h) {
  if (h <= 0 || x0 >= x1) return;
  // Clip first so a huge rectangle costs only what lands on the paper.
  const std::int64_t cx0 = std::max<std::int64_t>(x0, 0);
  const std::int64_t cx1 = std::min<std::int64_t>(x1, static_cast<std::int64_t>(ink.width));
  const std::int64_t cy0 = std::max<std::int64_t>(y, 0);
  const std::int64_t cy1 = std::min<std::int64_t>(static_cast<std::int64_t>(y) + h, max_rows);
  if (cx0 >= cx1 || cy0 >= cy1) return;
  if (!ensure_ink_rows(ink, static_cast<std::size_t>(cy1))) return;
  for (std::int64_t r = cy0; r < cy1; ++r) {
    std::uint8_t* row = ink.bytes.data() + static_cast<std::size_t>(r) * ink.width;
    std::fill(row + cx0, row + cx1, std::uint8_t{255});
  }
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
    std::size_t x = 0;
#if defined(__SSE2__)
    // Sixteen dots at a time: the top bit of each byte, then each half's bits put in paper order
    // (the first dot the most significant bit). Bare paper, most of a document, is passed over
    // sixty-four dots at a time.
    auto sixteen = [&](std::size_t at, __m128i dots) {
      const auto bits = static_cast<unsigned>(_mm_movemask_epi8(dots));
      if (bits == 0) return;
      dst[at >> 3] = kReversedBits[bits & 0xFF];
      dst[(at >> 3) + 1] = kReversedBits[bits >> 8];
    };
    for (; x + 64 <= ink.width; x += 64) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x + 16));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x + 32));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x + 48));
      if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
      sixteen(x, a);
      sixteen(x + 16, b);
      sixteen(x + 32, c);
      sixteen(x + 48, d);
    }
    for (; x + 16 <= ink.width; x += 16) sixteen(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)));
#endif
    for (; x < ink.width; ++x)
      if (src[x] & 0x80) dst[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
  }
  return out;
}

}  // namespace velto::print
