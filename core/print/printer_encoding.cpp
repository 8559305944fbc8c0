/*
 * Chooses printer brand and paper from optional settings and wraps a finished MonoRaster in the
 * commands of the chosen brand. encode_raster picks the encoder; both copy the raster's bytes
 * unchanged between command headers. No state is kept between calls.
 */
#include "core/print/printer_encoding.h"

#include <algorithm>

namespace velto::print {

namespace {

void put(std::string& out, std::initializer_list<unsigned char> bytes) {
  for (unsigned char b : bytes) out.push_back(static_cast<char>(b));
}

}  // namespace

// The match is exact: a missing brand, "Star" or any other text gives epson.
PrinterBrand printer_brand_of(std::optional<std::string_view> brand) {
  return brand && *brand == "star" ? PrinterBrand::star : PrinterBrand::epson;
}

Paper printer_paper(std::optional<std::string_view> transport, std::optional<std::uint32_t> paper_dots) {
  const bool bluetooth = transport && *transport == "bluetooth";
  // Given dots win over the transport's default and are passed on unchecked; the second member
  // depends on the transport alone.
  return Paper{paper_dots ? *paper_dots : (bluetooth ? 384u : 576u), !bluetooth};
}

std::string encode_escpos_raster(const MonoRaster& raster, bool cut) {
  const std::size_t bpr = raster.bytes_per_row();
  const std::size_t rows = raster.rows;
  std::string out;
  // Eight bytes per full band header; the 32 covers the start, feed and cut commands and the
  // header of a last partial band.
  out.reserve(rows * bpr + 32 + 8 * (rows / 128));
  put(out, {0x1B, 0x40});
  for (std::size_t r = 0; r < rows;) {
    const std::size_t n = std::min<std::size_t>(rows - r, 128);
    // GS v 0 takes the width in bytes and then the rows, low byte first. Bands hold at most 128
    // rows, so the high row byte stays 0; 300 rows go out as 128, 128 and 44.
    put(out, {0x1D, 0x76, 0x30, 0x00, static_cast<unsigned char>(bpr & 0xFF),
              static_cast<unsigned char>((bpr >> 8) & 0xFF), static_cast<unsigned char>(n), 0x00});
    out.append(reinterpret_cast<const char*>(raster.bytes.data() + r * bpr), n * bpr);
    r += n;
  }
  put(out, {0x1B, 0x64, 0x05});
  if (cut) put(out, {0x1D, 0x56, 0x41, 0x05});
  return out;
}

std::string encode_star_raster(const MonoRaster& raster) {
  const std::size_t bpr = raster.bytes_per_row();
  std::string out;
  // 26 is the 19 opening bytes plus the 7 closing ones; each row adds a 3-byte header.
  out.reserve(raster.bytes.size() + 3 * static_cast<std::size_t>(raster.rows) + 26);
  put(out, {0x1B, 0x40, 0x1B, 0x2A, 0x72, 0x41, 0x1B, 0x2A, 0x72, 0x50, 0x30, 0x00, 0x1B, 0x2A, 0x72, 0x45, 0x31,
            0x33, 0x00});
  // A raster of width 0 has 0 bytes per row, and the loop would never advance.
  if (bpr != 0) {
    for (std::size_t off = 0; off < raster.bytes.size(); off += bpr) {
      put(out, {0x62, static_cast<unsigned char>(bpr % 256), static_cast<unsigned char>((bpr / 256) & 0xFF)});
      out.append(reinterpret_cast<const char*>(raster.bytes.data() + off), std::min(bpr, raster.bytes.size() - off));
    }
  }
  put(out, {0x1B, 0x0C, 0x04, 0x1B, 0x2A, 0x72, 0x42});
  return out;
}

std::string encode_raster(const MonoRaster& raster, PrinterBrand brand, bool cut) {
  // `cut` affects only the ESC/POS output.
  return brand == PrinterBrand::star ? encode_star_raster(raster) : encode_escpos_raster(raster, cut);
}

std::string drawer_kick_bytes(PrinterBrand brand) {
  // The explicit length is needed because the third byte is 0, where a plain C string would end.
  return brand == PrinterBrand::star ? std::string("\x07", 1) : std::string("\x1B\x70\x00\x19\xFA", 5);
}

}  // namespace velto::print
