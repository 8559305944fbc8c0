/*
 * Walks a printer byte stream with one cursor, checks each header before using its counts, and
 * appends the row bytes to a PrintedBitmap. Both readers stop at the first mismatch and describe
 * it in `error`. Rows gathered up to that point stay in the result, so a caller must look at
 * `error` before the bitmap.
 */
#include "testing/raster_stream.h"

namespace velto::testing {

namespace {

// The cast comes before any shift: where char is signed, 0x80 would widen to a negative number and
// set the high bits of a count.
std::uint8_t at(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

bool starts(std::string_view s, std::size_t pos, std::string_view prefix) {
  return s.size() >= pos + prefix.size() && s.substr(pos, prefix.size()) == prefix;
}

}  // namespace

PrintedBitmap read_escpos_stream(std::string_view s) {
  PrintedBitmap out;
  using namespace std::string_view_literals;
  if (!starts(s, 0, "\x1B\x40"sv)) return out.error = "no ESC @ first", out;
  std::size_t pos = 2;
  while (starts(s, pos, "\x1D\x76\x30"sv)) {
    if (s.size() < pos + 8) return out.error = "short GS v 0 header", out;
    if (at(s, pos + 3) != 0) return out.error = "GS v 0 density not normal", out;
    // Counts are low byte first: 0x40 0x01 gives 0x40 + 0x100 = 320 bytes per row.
    const std::uint32_t bpr = at(s, pos + 4) | (at(s, pos + 5) << 8);
    const std::uint32_t n = at(s, pos + 6) | (at(s, pos + 7) << 8);
    if (n == 0 || n > 128) return out.error = "band of " + std::to_string(n) + " rows", out;
    // A band has at least one row, so rows is 0 here for the first band alone, which sets the
    // width.
    if (out.rows != 0 && bpr != out.bytes_per_row) return out.error = "bands of different widths", out;
    out.bytes_per_row = bpr;
    pos += 8;
    if (s.size() < pos + std::size_t{n} * bpr) return out.error = "band data cut short", out;
    out.bytes.insert(out.bytes.end(), s.begin() + pos, s.begin() + pos + std::size_t{n} * bpr);
    pos += std::size_t{n} * bpr;
    out.rows += n;
    out.bands.push_back(n);
  }
  if (!starts(s, pos, "\x1B\x64\x05"sv)) return out.error = "no ESC d 5 after the image", out;
  pos += 3;
  if (starts(s, pos, "\x1D\x56\x41\x05"sv)) {
    out.cut = true;
    pos += 4;
  }
  if (pos != s.size()) out.error = "bytes after the end";
  return out;
}

PrintedBitmap read_star_stream(std::string_view s) {
  PrintedBitmap out;
  using namespace std::string_view_literals;
  // The sv literal keeps its length past the embedded zero bytes; a plain C string would end at
  // the first.
  const auto header = "\x1B\x40\x1B\x2A\x72\x41\x1B\x2A\x72\x50\x30\x00\x1B\x2A\x72\x45\x31\x33\x00"sv;
  const auto trailer = "\x1B\x0C\x04\x1B\x2A\x72\x42"sv;
  if (!starts(s, 0, header)) return out.error = "bad header", out;
  std::size_t pos = header.size();
  while (pos < s.size() && at(s, pos) == 0x62) {
    if (s.size() < pos + 3) return out.error = "short row header", out;
    const std::uint32_t bpr = at(s, pos + 1) | (at(s, pos + 2) << 8);
    if (out.rows != 0 && bpr != out.bytes_per_row) return out.error = "rows of different widths", out;
    out.bytes_per_row = bpr;
    pos += 3;
    if (s.size() < pos + bpr) return out.error = "row cut short", out;
    out.bytes.insert(out.bytes.end(), s.begin() + pos, s.begin() + pos + bpr);
    pos += bpr;
    ++out.rows;
  }
  // Comparing the whole remainder refuses a missing trailer and extra bytes after it alike.
  if (s.substr(pos) != trailer) out.error = "bad trailer";
  return out;
}

}  // namespace velto::testing
