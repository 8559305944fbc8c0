/*
 * Decodes a logo, cuts off its empty border, scales it to fit a box and prints it as black dots,
 * centred at the canvas cursor. draw_logo runs these steps in that order and touches the canvas
 * only in the last one, so a picture that cannot be decoded returns false and leaves the canvas as
 * it was. The picture's size is checked from its header before the pixels are decoded, which
 * limits the memory a small file can claim.
 */
#include "core/print/logo.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <webp/decode.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// These macros take effect only when defined before stb_image.h is included. This one makes the
// library itself refuse a longer side, independently of size_allowed.
#define STBI_MAX_DIMENSIONS 8192
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace velto::print {

namespace {

struct Rgba {
  std::uint32_t w = 0, h = 0;
  std::vector<std::uint8_t> px;  // 4 bytes a pixel
};

// The sides are 64-bit so that their product cannot wrap. Refusing zero here lets the later steps
// divide by the sides and index pixels without checking again.
bool size_allowed(std::uint64_t w, std::uint64_t h) {
  return w > 0 && h > 0 && w <= max_logo_side && h <= max_logo_side && w * h <= max_logo_pixels;
}

// WebP is tried first, and whatever its header check does not recognise goes to stb_image. out is
// written only on success.
bool decode(std::span<const std::uint8_t> bytes, Rgba& out) {
  // stb_image takes the length as an int, so a larger size would not survive the cast further
  // down.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  int w = 0, h = 0;
  if (WebPGetInfo(bytes.data(), bytes.size(), &w, &h)) {
    if (!size_allowed(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h))) return false;
    std::uint8_t* data = WebPDecodeRGBA(bytes.data(), bytes.size(), &w, &h);
    if (data == nullptr) return false;
    out.w = static_cast<std::uint32_t>(w);
    out.h = static_cast<std::uint32_t>(h);
    out.px.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    WebPFree(data);
    return true;
  }
  const int len = static_cast<int>(bytes.size());
  int channels = 0;
  // The header first: a small file may declare a picture of gigabytes.
  if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels)) return false;
  if (!size_allowed(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h))) return false;
  // The final 4 asks for RGBA whatever the file holds, so the pixel layout matches the WebP
  // branch; channels only receives the file's own count.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4);
  if (data == nullptr) return false;
  out.w = static_cast<std::uint32_t>(w);
  out.h = static_cast<std::uint32_t>(h);
  out.px.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return true;
}

float lanczos3(float x) {
  x = std::fabs(x);
  // At zero the formula below would be 0 / 0; its limit there is 1.
  if (x < 1e-6f) return 1.0f;
  if (x >= 3.0f) return 0.0f;
  const float px = std::numbers::pi_v<float> * x;
  return 3.0f * std::sin(px) * std::sin(px / 3.0f) / (px * px);
}

// Taps of one axis: for every target index, the source indices and normalised weights.
struct Taps {
  std::vector<std::uint32_t> first;
  std::vector<std::vector<float>> weights;
};

Taps taps_of(std::uint32_t src, std::uint32_t dst) {
  Taps t;
  t.first.resize(dst);
  t.weights.resize(dst);
  const float ratio = static_cast<float>(src) / static_cast<float>(dst);
  // Going from 600 to 300 gives ratio 2, stretch 2 and support 6. Target 0 is then centred at 1.0
  // and reads sources 0 to 6, the part below 0 being cut off. When enlarging, stretch stays 1 and
  // the support is 3.
  const float stretch = std::max(ratio, 1.0f);  // widen the kernel when reducing
  const float support = 3.0f * stretch;
  for (std::uint32_t i = 0; i < dst; ++i) {
    const float centre = (static_cast<float>(i) + 0.5f) * ratio;
    const auto lo = static_cast<std::int64_t>(std::max(0.0f, std::floor(centre - support)));
    const auto hi = std::min<std::int64_t>(src, static_cast<std::int64_t>(std::ceil(centre + support)));
    std::vector<float> w;
    float sum = 0;
    for (std::int64_t j = lo; j < hi; ++j) {
      const float v = lanczos3((static_cast<float>(j) + 0.5f - centre) / stretch);
      w.push_back(v);
      sum += v;
    }
    // Near an edge the window is cut short and its weights no longer add up to 1. Dividing by the
    // sum keeps an even area at the same brightness up to the border.
    if (sum != 0)
      for (float& v : w) v /= sum;
    t.first[i] = static_cast<std::uint32_t>(lo);
    t.weights[i] = std::move(w);
  }
  return t;
}

// Some Lanczos weights are negative, so a sum can fall below 0 or exceed 255. The clamp must come
// before the cast, which is undefined for a float out of range.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

Rgba resize(const Rgba& src, std::uint32_t w2, std::uint32_t h2) {
  if (w2 == src.w && h2 == src.h) return src;
  // Vertical pass into floats (src.w x h2), then the horizontal pass (w2 x h2).
  const Taps vt = taps_of(src.h, h2);
  // The values between the passes stay floats, so nothing is rounded or clamped until the final
  // step.
  std::vector<float> mid(static_cast<std::size_t>(src.w) * h2 * 4, 0.0f);
  for (std::uint32_t y = 0; y < h2; ++y)
    for (std::size_t k = 0; k < vt.weights[y].size(); ++k) {
      const float wgt = vt.weights[y][k];
      const std::uint8_t* row = src.px.data() + static_cast<std::size_t>(vt.first[y] + k) * src.w * 4;
      float* out = mid.data() + static_cast<std::size_t>(y) * src.w * 4;
      for (std::size_t i = 0; i < static_cast<std::size_t>(src.w) * 4; ++i) out[i] += wgt * row[i];
    }
  const Taps ht = taps_of(src.w, w2);
  Rgba out{w2, h2, std::vector<std::uint8_t>(static_cast<std::size_t>(w2) * h2 * 4)};
  for (std::uint32_t y = 0; y < h2; ++y) {
    const float* row = mid.data() + static_cast<std::size_t>(y) * src.w * 4;
    for (std::uint32_t x = 0; x < w2; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < ht.weights[x].size(); ++k) {
        const float* p = row + static_cast<std::size_t>(ht.first[x] + k) * 4;
        for (int c = 0; c < 4; ++c) acc[c] += ht.weights[x][k] * p[c];
      }
      std::uint8_t* d = out.px.data() + (static_cast<std::size_t>(y) * w2 + x) * 4;
      for (int c = 0; c < 4; ++c) d[c] = to_byte(acc[c]);
    }
  }
  return out;
}

}  // namespace

bool draw_logo(PrintCanvas& canvas, std::span<const std::uint8_t> image, std::uint32_t max_w, std::uint32_t max_h) {
  Rgba pic;
  if (!decode(image, pic)) return false;

  // The minimums start past the last pixel and the maximums at 0, so a picture with no visible
  // pixel ends with min_x above max_x and is not cropped.
  std::uint32_t min_x = pic.w, min_y = pic.h, max_x = 0, max_y = 0;
  for (std::uint32_t y = 0; y < pic.h; ++y)
    for (std::uint32_t x = 0; x < pic.w; ++x) {
      const std::uint8_t* p = pic.px.data() + (static_cast<std::size_t>(y) * pic.w + x) * 4;
      // Nearly transparent and nearly white pixels count as border: 240, 240, 240 adds up to 720
      // and is ignored, while 234, 234, 234 adds up to 702 and counts.
      if (p[3] >= 25 && p[0] + p[1] + p[2] <= 704) {
        min_x = std::min(min_x, x), max_x = std::max(max_x, x);
        min_y = std::min(min_y, y), max_y = std::max(max_y, y);
      }
    }
  if (min_x <= max_x && min_y <= max_y && (min_x > 0 || min_y > 0 || max_x + 1 < pic.w || max_y + 1 < pic.h)) {
    Rgba cut{max_x - min_x + 1, max_y - min_y + 1, {}};
    cut.px.reserve(static_cast<std::size_t>(cut.w) * cut.h * 4);
    for (std::uint32_t y = min_y; y <= max_y; ++y) {
      const auto* row = pic.px.data() + (static_cast<std::size_t>(y) * pic.w + min_x) * 4;
      cut.px.insert(cut.px.end(), row, row + static_cast<std::size_t>(cut.w) * 4);
    }
    pic = std::move(cut);
  }

  // One factor for both axes keeps the proportions, and enlarging stops at 4. For a box of 400 x
  // 200, a 50 x 20 picture could grow 8 or 10 times but gets 4 and becomes 200 x 80.
  const float s = std::min({static_cast<float>(max_w) / static_cast<float>(std::max(pic.w, 1u)),
                            static_cast<float>(max_h) / static_cast<float>(std::max(pic.h, 1u)), 4.0f});
  // At least one dot is kept per side: a height of 1 scaled by 0.4 would otherwise round to 0.
  const std::uint32_t w2 = std::max(sat_u32(std::round(static_cast<float>(pic.w) * s)), 1u);
  const std::uint32_t h2 = std::max(sat_u32(std::round(static_cast<float>(pic.h) * s)), 1u);
  // The bounds come from the canvas (at most 4096 x 576/576 x 792): the result stays small.
  const Rgba sized = resize(pic, w2, h2);

  // A logo 400 wide on a canvas of 576 starts at column 88. One wider than the canvas starts at 0,
  // and the break below cuts off its right side.
  const std::int64_t x0 = std::max<std::int64_t>(0, (static_cast<std::int64_t>(canvas.width) - w2) / 2);
  const std::int32_t y0 = canvas.y;
  for (std::uint32_t r = 0; r < h2; ++r)
    for (std::uint32_t c = 0; c < w2; ++c) {
      if (x0 + c >= canvas.width) break;
      const std::uint8_t* p = sized.px.data() + (static_cast<std::size_t>(r) * w2 + c) * 4;
      const float a = static_cast<float>(p[3]) / 255.0f;
      // Blending with white paper keeps transparent pixels unprinted, whatever colour they store.
      auto over_white = [a](std::uint8_t ch) { return static_cast<float>(ch) * a + (1.0f - a) * 255.0f; };
      const float lum = 0.114f * over_white(p[2]) + (0.299f * over_white(p[0]) + 0.587f * over_white(p[1]));
      // Prints where the luminance is at most about 165 of 255. Pure red has about 76 and prints;
      // pure yellow has about 226 and stays white.
      if (1.0f - lum / 255.0f >= 0.35f)
        raise_ink(canvas.ink, static_cast<std::int32_t>(x0 + c), y0 + static_cast<std::int32_t>(r), 255);
    }
  // The cursor moves down by the logo's height alone, so any space below it is left to the caller.
  canvas.y += static_cast<std::int32_t>(std::min<std::uint32_t>(h2, INT32_MAX));
  return true;
}

}  // namespace velto::print
