// Printer byte streams of a finished MonoRaster, the cash drawer kick, and the paper rule.
//
// Nothing is sent as text: every document is one raster image. bpr = (width + 7) / 8.
//
//   stream   bytes, in order
//   -------  -----------------------------------------------------------------------------------
//   ESC/POS  1B 40; per band of n = min(rows - r, 128) rows: 1D 76 30 00, bpr lo, bpr hi, n, 00,
//            n x bpr raster bytes; then 1B 64 05; then 1D 56 41 05 only when cutting.
//            Length 2 + 8 x bands + rows x bpr + 3 (+ 4).
//   Star     1B 40 1B 2A 72 41 1B 2A 72 50 30 00 1B 2A 72 45 31 33 00 (19 bytes); per row, blank
//            rows too: 62, bpr % 256, bpr / 256, the row; then 1B 0C 04 1B 2A 72 42. No cut
//            command: the end-of-transmission mode of the header cuts. Length 19 + rows x (3 + bpr) + 7.
//   drawer   star 07; epson 1B 70 00 19 FA (pin 2, 50 ms on, 500 ms off)
//
// Paper rule: a configured paper width always wins; else 384 dots when the transport is exactly
// "bluetooth", else 576. The cut is off exactly when the transport is "bluetooth". The canvas
// clamps the width. All functions here are pure and cannot fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/print/print_canvas.h"

namespace velto::print {

// Wire values: epson 0, star 1.
enum class PrinterBrand : std::uint8_t { epson = 0, star = 1 };

// The configuration's brand text: "star" is star, anything else (or none) epson.
PrinterBrand printer_brand_of(std::optional<std::string_view> brand);

struct Paper {
  std::uint32_t width = 576;
  bool cut = true;
  bool operator==(const Paper&) const = default;
};

Paper printer_paper(std::optional<std::string_view> transport, std::optional<std::uint32_t> paper_dots);

std::string encode_escpos_raster(const MonoRaster& raster, bool cut);
std::string encode_star_raster(const MonoRaster& raster);
// The brand's stream of a raster: Star, or ESC/POS with the paper's cut.
std::string encode_raster(const MonoRaster& raster, PrinterBrand brand, bool cut);
std::string drawer_kick_bytes(PrinterBrand brand);

}  // namespace velto::print
