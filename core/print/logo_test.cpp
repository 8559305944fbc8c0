/*
 * Feeds draw_logo pictures encoded in memory and checks its return value, the cursor and the ink
 * raster. Most pictures come from png_of, the others straight from the WebP and JPEG encoders;
 * each is drawn on a fresh canvas, and inked measures the black columns where position matters.
 * The canvases are 576 dots wide, so scale is 1, the cursor starts at the margin of 16, and an
 * expected cursor is 16 plus the scaled height.
 */
#include "core/print/logo.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include <webp/encode.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace velto::print {
namespace {

struct Pixel {
  std::uint8_t r, g, b, a;
};

// Asks `at` for each pixel row by row and packs it as four RGBA bytes without padding, hence the
// stride of w * 4. Alpha is kept because the ink box depends on it.
std::vector<std::uint8_t> png_of(int w, int h, const std::function<Pixel(int, int)>& at) {
  std::vector<std::uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Pixel p = at(x, y);
      px.insert(px.end(), {p.r, p.g, p.b, p.a});
    }
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        // ctx is the `out` vector passed below; appending keeps the bytes in order however many
        // pieces the writer delivers.
        auto* o = static_cast<std::vector<std::uint8_t>*>(ctx);
        o->insert(o->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, w, h, 4, px.data(), w * 4);
  return out;
}

const Pixel black{0, 0, 0, 255};
const Pixel white{255, 255, 255, 255};

// Inked columns and rows of the canvas: {x min, x max, rows}.
std::tuple<int, int, std::size_t> inked(const PrintCanvas& c) {
  // -1 means no black dot seen yet, so a canvas without ink gives {-1, -1, rows}.
  int lo = -1, hi = -1;
  for (std::size_t y = 0; y < c.ink.rows(); ++y)
    for (std::size_t x = 0; x < c.ink.width; ++x)
      if (c.ink.black(x, y)) {
        lo = lo < 0 ? static_cast<int>(x) : std::min(lo, static_cast<int>(x));
        hi = std::max(hi, static_cast<int>(x));
      }
  // The row count is the raster's full height, including the blank margin rows above the picture.
  return {lo, hi, c.ink.rows()};
}

TEST(Logo, ScalesTheInkBoxIntoTheBoundsAndCentresIt) {
  struct Case {
    int w, h;
    std::uint32_t bound_w, bound_h;
    // The width left after cutting at the paper's edge, not the scaled width.
    int drawn_w, drawn_h, x0;
  };
  // 1000x250 scales by min(0.792, 0.864, 4) to 792x198, so it starts at 0 and only 576 columns
  // show. 600x300 is bound by height: 0.72 gives 432x216 and a left edge of (576 - 432) / 2 = 72.
  // 40x20 meets the cap of 4.
  for (const Case& c : {Case{1000, 250, 792, 216, 576, 198, 0}, Case{600, 300, 792, 216, 432, 216, 72},
                        Case{40, 20, 792, 216, 160, 80, 208}, Case{1068, 331, 480, 149, 480, 149, 48}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    PrintCanvas canvas = new_print_canvas(576);
    const auto png = png_of(c.w, c.h, [](int, int) { return black; });
    ASSERT_TRUE(draw_logo(canvas, png, c.bound_w, c.bound_h));
    EXPECT_EQ(canvas.y, 16 + c.drawn_h);
    const auto [lo, hi, rows] = inked(canvas);
    EXPECT_EQ(lo, c.x0);
    EXPECT_EQ(hi, c.x0 + c.drawn_w - 1);
    EXPECT_EQ(rows, static_cast<std::size_t>(16 + c.drawn_h));
  }
}

TEST(Logo, InkBoxAndThresholdFollowAlphaAndBrightness) {
  // A 10x10 black square inside a 100x60 field of the pixel under test: the field joins the ink
  // box (and is scaled with it) only when it counts as ink.
  struct Case {
    Pixel field;
    bool in_box, printed;
  };
  // The sums 705 and 704 sit on either side of the ink box limit, as alpha 24 does below 25. Being
  // in the box is not enough to print: grey 170 has darkness 1 - 170 / 255 = 0.33, under 0.35,
  // while grey 128 has 0.50. Black at alpha 128 over white comes out near grey 127 and prints.
  for (const Case& c : {Case{{0, 0, 0, 24}, false, false}, Case{{235, 235, 235, 255}, false, false},
                        Case{{235, 235, 234, 255}, true, false}, Case{{128, 128, 128, 255}, true, true},
                        Case{{170, 170, 170, 255}, true, false}, Case{{0, 0, 0, 128}, true, true}}) {
    SCOPED_TRACE(::testing::Message() << int(c.field.r) << "," << int(c.field.b) << " a" << int(c.field.a));
    PrintCanvas canvas = new_print_canvas(576);
    // The square lies in the exact middle of the field, 45 pixels from the sides and 25 from top
    // and bottom.
    const auto png = png_of(100, 60, [&](int x, int y) { return x >= 45 && x < 55 && y >= 25 && y < 35 ? black : c.field; });
    ASSERT_TRUE(draw_logo(canvas, png, 400, 240));
    // In the box: 100x60 scaled by 4 -> 400x240; alone: 10x10 by 4 -> 40x40.
    EXPECT_EQ(canvas.y, 16 + (c.in_box ? 240 : 40));
    const auto [lo, hi, rows] = inked(canvas);
    // Printed: the whole field; else the square with at most its softened edge (2 source pixels).
    if (c.printed) {
      EXPECT_EQ(hi - lo + 1, 400);
    } else {
      EXPECT_GE(hi - lo + 1, 40);
      EXPECT_LE(hi - lo + 1, 40 + 2 * 8);
    }
  }
}

TEST(Logo, OtherFormatsDecodeAndBadOrHugeImagesDrawNothing) {
  // WebP and a greyscale JPEG of a black box.
  std::vector<std::uint8_t> rgba(64 * 32 * 4, 0);
  // Each fourth byte is alpha; at 255 the black is opaque and counts as ink, which alpha 0 would
  // not.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  std::uint8_t* webp = nullptr;
  const std::size_t webp_len = WebPEncodeLosslessRGBA(rgba.data(), 64, 32, 64 * 4, &webp);
  ASSERT_GT(webp_len, 0u);
  // The encoder allocated this buffer, so its bytes are copied before WebPFree releases it.
  std::vector<std::uint8_t> webp_bytes(webp, webp + webp_len);
  WebPFree(webp);
  std::vector<std::uint8_t> jpeg;
  std::vector<std::uint8_t> grey(64 * 32, 0);
  stbi_write_jpg_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<std::uint8_t>*>(ctx);
        o->insert(o->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &jpeg, 64, 32, 1, grey.data(), 90);
  for (const std::vector<std::uint8_t>* bytes : {&webp_bytes, &jpeg}) {
    PrintCanvas canvas = new_print_canvas(576);
    ASSERT_TRUE(draw_logo(canvas, *bytes, 792, 216));
    EXPECT_EQ(canvas.y, 16 + 128);  // 64x32 enlarged four times
  }

  auto huge = png_of(1, 1, [](int, int) { return black; });
  // IHDR width and height (big-endian at bytes 16..23) claim 40,000 x 40,000: 6.4 GB as RGBA.
  for (int i : {16, 20}) {
    // 0x00009C40 is 40,000; the file itself stays tiny, so only the declared size is huge.
    huge[i] = 0x00, huge[i + 1] = 0x00, huge[i + 2] = 0x9C, huge[i + 3] = 0x40;
  }
  auto wide = png_of(1, 1, [](int, int) { return black; });
  // Bytes 18 and 19 are the low half of the width: 0x2001 = 8,193. That is far below 16 megapixels
  // in total, so this case concerns the side limit alone.
  wide[18] = 0x20, wide[19] = 0x01;  // 8,193 wide, 1 high: over the side limit
  auto corrupt = png_of(20, 20, [](int, int) { return black; });
  // Half the file ends before the compressed pixel data is complete, though the signature is still
  // there.
  corrupt.resize(corrupt.size() / 2);
  const std::vector<std::uint8_t> text{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  const std::vector<std::uint8_t> none;
  for (const std::vector<std::uint8_t>* bytes :
       std::vector<const std::vector<std::uint8_t>*>{&huge, &wide, &corrupt, &text, &none}) {
    PrintCanvas canvas = new_print_canvas(576);
    EXPECT_FALSE(draw_logo(canvas, *bytes, 792, 216));
    // A refusal must leave the canvas as new: cursor at the margin and not one row added.
    EXPECT_EQ(canvas.y, 16);
    EXPECT_EQ(canvas.ink.rows(), 0u);
  }
}

TEST(Logo, APictureWithoutInkStillTakesItsSpace) {
  PrintCanvas canvas = new_print_canvas(576);
  // White sums to 765, above 704, so there is no ink box and the whole 50x20 picture is scaled by
  // 4 to 200x80.
  ASSERT_TRUE(draw_logo(canvas, png_of(50, 20, [](int, int) { return white; }), 792, 216));
  EXPECT_EQ(canvas.y, 16 + 80);
  EXPECT_EQ(canvas.ink.rows(), 0u);
}

}  // namespace
}  // namespace velto::print
