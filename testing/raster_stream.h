// Readers of printer raster streams for tests: walk an ESC/POS or Star byte stream, check its
// framing and counts, and rebuild the bitmap it prints. Written from the printers' command formats,
// not from the encoders, so a test can compare the rebuilt bitmap with the raster it encoded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velto::testing {

struct PrintedBitmap {
  std::uint32_t bytes_per_row = 0;
  std::uint32_t rows = 0;
  std::vector<std::uint8_t> bytes;  // rows x bytes_per_row, MSB the leftmost dot
  std::vector<std::uint32_t> bands;  // ESC/POS: rows of each band in order
  bool cut = false;                  // ESC/POS: ended with GS V A 5
  std::string error;                 // empty when the stream is well formed
};

PrintedBitmap read_escpos_stream(std::string_view stream);
PrintedBitmap read_star_stream(std::string_view stream);

}  // namespace velto::testing
