/*
 * Checks the printer streams in two ways: against literal bytes for a raster of two rows, and by
 * building patterned rasters, encoding them and reading the stream back with the testing readers,
 * which must return the same raster bytes. Lengths are checked against the formulas of the header,
 * so a stray or dropped byte fails even where the reader copes. Table cases pin the paper and
 * brand choices. The last test sends finished streams over a loopback socket and compares what
 * arrived.
 */
#include "core/print/printer_encoding.h"

#include <gtest/gtest.h>

#include "core/net/printer_send.h"
#include "testing/printer_sink.h"
#include "testing/raster_stream.h"

namespace velto::print {
namespace {

// Built from iterators, so the 00 bytes inside a command stay in the string; construction from a C
// string would stop at the first one.
std::string hex(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

// A raster whose every byte differs from its neighbours, so a shifted copy shows.
MonoRaster patterned(std::uint32_t width, std::uint32_t rows) {
  MonoRaster r{{}, width, rows};
  r.bytes.resize(r.bytes_per_row() * rows);
  // The cast keeps the value modulo 256; as 37 is odd, the sequence repeats only after 256 bytes.
  for (std::size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  const std::uint32_t pad = (8 - width % 8) % 8;
  // Clears the unused low bits that end each row. At width 500 a row is 63 bytes and pad is 4, so
  // the last byte is masked with F0; at 576 pad is 0 and nothing changes.
  for (std::uint32_t row = 0; row < rows; ++row) r.bytes[(row + 1) * r.bytes_per_row() - 1] &= 0xFF << pad;
  return r;
}

TEST(PrinterEncoding, GoldenStreamsOfATinyRaster) {
  const MonoRaster r{{0x80, 0x01, 0xFF, 0x00}, 16, 2};
  // Two rows of two bytes make one band: 2 + 8 + 4 + 3 + 4 = 21 bytes.
  EXPECT_EQ(encode_escpos_raster(r, true),
            hex({0x1B, 0x40, 0x1D, 0x76, 0x30, 0x00, 0x02, 0x00, 0x02, 0x00, 0x80, 0x01, 0xFF, 0x00, 0x1B, 0x64,
                 0x05, 0x1D, 0x56, 0x41, 0x05}));
  EXPECT_EQ(encode_escpos_raster(r, false),
            hex({0x1B, 0x40, 0x1D, 0x76, 0x30, 0x00, 0x02, 0x00, 0x02, 0x00, 0x80, 0x01, 0xFF, 0x00, 0x1B, 0x64,
                 0x05}));
  EXPECT_EQ(encode_star_raster(r),
            hex({0x1B, 0x40, 0x1B, 0x2A, 0x72, 0x41, 0x1B, 0x2A, 0x72, 0x50, 0x30, 0x00, 0x1B, 0x2A, 0x72, 0x45, 0x31,
                 0x33, 0x00, 0x62, 0x02, 0x00, 0x80, 0x01, 0x62, 0x02, 0x00, 0xFF, 0x00, 0x1B, 0x0C, 0x04, 0x1B,
                 0x2A, 0x72, 0x42}));
  // With no rows there is no band or row header, only the start and end commands: 2 + 3 bytes for
  // ESC/POS, 19 + 7 for Star.
  const MonoRaster empty{{}, 576, 0};
  EXPECT_EQ(encode_escpos_raster(empty, false), hex({0x1B, 0x40, 0x1B, 0x64, 0x05}));
  EXPECT_EQ(encode_star_raster(empty).size(), 26u);
  EXPECT_EQ(drawer_kick_bytes(PrinterBrand::star), hex({0x07}));
  EXPECT_EQ(drawer_kick_bytes(PrinterBrand::epson), hex({0x1B, 0x70, 0x00, 0x19, 0xFA}));
}

TEST(PrinterEncoding, EscPosBandsOf128RowsRebuildTheRaster) {
  struct Case {
    std::uint32_t width, rows;
    // Row count expected in each band, in order; its size is also the number of 8-byte headers in
    // the length check.
    std::vector<std::uint32_t> bands;
  };
  // Covers a short last band, an exact 128, one row over it, and a single row; 500 dots adds a row
  // that ends inside a byte.
  for (const Case& c : {Case{576, 300, {128, 128, 44}}, Case{384, 128, {128}}, Case{500, 129, {128, 1}},
                        Case{576, 1, {1}}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.rows);
    const MonoRaster r = patterned(c.width, c.rows);
    for (bool cut : {true, false}) {
      const std::string s = encode_escpos_raster(r, cut);
      EXPECT_EQ(s.size(), 2 + 8 * c.bands.size() + c.rows * r.bytes_per_row() + 3 + (cut ? 4 : 0));
      const auto printed = velto::testing::read_escpos_stream(s);
      // A stream that did not parse ends the test here, before its fields are compared.
      ASSERT_EQ(printed.error, "");
      EXPECT_EQ(printed.bands, c.bands);
      EXPECT_EQ(printed.cut, cut);
      EXPECT_EQ(printed.bytes_per_row, r.bytes_per_row());
      EXPECT_EQ(printed.bytes, r.bytes);
    }
  }
  // The band header at 576 dots, word for word.
  const std::string s = encode_escpos_raster(patterned(576, 300), true);
  EXPECT_EQ(s.substr(2, 8), hex({0x1D, 0x76, 0x30, 0x00, 0x48, 0x00, 0x80, 0x00}));
  // The third header starts after the 2 opening bytes and two bands of 8 + 9216 bytes, at 18450;
  // its row count 2C is the remaining 44.
  EXPECT_EQ(s.substr(2 + 8 + 128 * 72 * 2 + 8, 8), hex({0x1D, 0x76, 0x30, 0x00, 0x48, 0x00, 0x2C, 0x00}));
}

TEST(PrinterEncoding, StarSendsEveryRowAndRebuildsTheRaster) {
  for (auto [width, rows] : {std::pair{576u, 300u}, std::pair{384u, 3u}, std::pair{500u, 2u}}) {
    MonoRaster r = patterned(width, rows);
    // If the encoder skipped the blank row, the length, the row count and the bytes would all
    // differ.
    std::fill(r.bytes.begin(), r.bytes.begin() + static_cast<long>(r.bytes_per_row()), 0);  // a blank row too
    const std::string s = encode_star_raster(r);
    EXPECT_EQ(s.size(), 19 + rows * (3 + r.bytes_per_row()) + 7);
    const auto printed = velto::testing::read_star_stream(s);
    ASSERT_EQ(printed.error, "");
    EXPECT_EQ(printed.rows, rows);
    EXPECT_EQ(printed.bytes, r.bytes);
  }
  // Offset 19 is the first row's header, right behind the fixed opening: 48 hex is 72 bytes per
  // row, and 30 hex below is 48.
  EXPECT_EQ(encode_star_raster(patterned(576, 1)).substr(19, 3), hex({0x62, 0x48, 0x00}));
  EXPECT_EQ(encode_star_raster(patterned(384, 1)).substr(19, 3), hex({0x62, 0x30, 0x00}));
}

TEST(PrinterEncoding, PaperRuleAndBrandChoice) {
  struct Case {
    std::optional<std::string_view> transport;
    std::optional<std::uint32_t> dots;
    Paper paper;
  };
  // A capital letter or a trailing space makes the transport a different one, so the last two
  // cases get 576 dots and the cut.
  for (const Case& c : {Case{std::nullopt, std::nullopt, {576, true}}, Case{"bluetooth", std::nullopt, {384, false}},
                        Case{"bluetooth", 576, {576, false}}, Case{"network", 384, {384, true}},
                        Case{"Bluetooth", std::nullopt, {576, true}}, Case{"bluetooth ", std::nullopt, {576, true}}}) {
    EXPECT_EQ(printer_paper(c.transport, c.dots), c.paper) << (c.transport ? *c.transport : "none");
  }
  EXPECT_EQ(printer_brand_of("star"), PrinterBrand::star);
  for (auto other : {std::optional<std::string_view>{"Star"}, std::optional<std::string_view>{"epson"},
                     std::optional<std::string_view>{}})
    EXPECT_EQ(printer_brand_of(other), PrinterBrand::epson);
  // The Star stream does not depend on the cut.
  const MonoRaster r = patterned(384, 5);
  EXPECT_EQ(encode_raster(r, PrinterBrand::star, true), encode_raster(r, PrinterBrand::star, false));
  EXPECT_EQ(encode_raster(r, PrinterBrand::epson, false), encode_escpos_raster(r, false));
}

TEST(PrinterEncoding, StreamsReachANetworkPrinterUnchanged) {
  velto::testing::PrinterSink sink;
  const MonoRaster r = patterned(576, 300);
  const std::string escpos = encode_escpos_raster(r, true);
  const std::string star = encode_star_raster(r);
  for (const std::string& bytes : {escpos, star, drawer_kick_bytes(PrinterBrand::epson)})
    ASSERT_TRUE(net::send_to_network_printer("127.0.0.1", static_cast<std::uint16_t>(sink.port()), bytes));
  ASSERT_TRUE(sink.wait_for_closed(3));
  const auto got = sink.received();
  // Must hold before got[0] to got[2] are indexed.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], escpos);
  EXPECT_EQ(got[1], star);
  EXPECT_EQ(velto::testing::read_escpos_stream(got[0]).bytes, r.bytes);
  EXPECT_EQ(velto::testing::read_star_stream(got[1]).bytes, r.bytes);
  EXPECT_EQ(got[2], drawer_kick_bytes(PrinterBrand::epson));
}

}  // namespace
}  // namespace velto::print
