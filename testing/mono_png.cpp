#include "testing/mono_png.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testing/test_data.h"

namespace velto::testing {

namespace {

void put_u32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

std::uint32_t get_u32(std::string_view s, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(s[at + i]);
  return v;
}

void chunk(std::string& out, std::string_view kind, const std::string& body) {
  put_u32(out, static_cast<std::uint32_t>(body.size()));
  std::string crc_input(kind);
  crc_input += body;
  out += crc_input;
  put_u32(out, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(crc_input.data()), static_cast<uInt>(crc_input.size()))));
}

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";

}  // namespace

std::string mono_png(const MonoPicture& picture) {
  const std::size_t bpr = (picture.width + 7) / 8;
  // PNG greyscale: 0 is black, so the ink bits are inverted; each row has filter byte 0.
  std::string raw;
  raw.reserve(picture.rows * (bpr + 1));
  for (std::uint32_t r = 0; r < picture.rows; ++r) {
    raw += '\0';
    for (std::size_t i = 0; i < bpr; ++i) raw += static_cast<char>(~picture.bytes[r * bpr + i]);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(size);
  std::string out(kSignature);
  std::string header;
  put_u32(header, picture.width);
  put_u32(header, picture.rows);
  header += std::string("\x01\x00\x00\x00\x00", 5);
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", "");
  return out;
}

std::optional<MonoPicture> read_mono_png(std::string_view png) {
  if (png.substr(0, 8) != kSignature) return std::nullopt;
  MonoPicture out;
  std::string idat;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = get_u32(png, at);
    if (at + 12 + length > png.size()) return std::nullopt;
    const std::string_view kind = png.substr(at + 4, 4);
    const std::string_view body = png.substr(at + 8, length);
    if (kind == "IHDR") {
      if (length != 13 || body[8] != 1 || body[9] != 0 || body[12] != 0) return std::nullopt;
      out.width = get_u32(body, 0);
      out.rows = get_u32(body, 4);
    } else if (kind == "IDAT") {
      idat += body;
    }
    at += 12 + length;
  }
  const std::size_t bpr = (out.width + 7) / 8;
  std::string raw(out.rows * (bpr + 1), '\0');
  uLongf size = static_cast<uLongf>(raw.size());
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(idat.data()),
                 static_cast<uLong>(idat.size())) != Z_OK ||
      size != raw.size())
    return std::nullopt;
  out.bytes.resize(out.rows * bpr);
  for (std::uint32_t r = 0; r < out.rows; ++r) {
    if (raw[r * (bpr + 1)] != 0) return std::nullopt;
    for (std::size_t i = 0; i < bpr; ++i)
      out.bytes[r * bpr + i] = static_cast<std::uint8_t>(~static_cast<std::uint8_t>(raw[r * (bpr + 1) + 1 + i]));
  }
  // The pad bits of each row are paper.
  if (const std::uint32_t pad = (8 - out.width % 8) % 8; pad != 0)
    for (std::uint32_t r = 0; r < out.rows; ++r) out.bytes[(r + 1) * bpr - 1] &= static_cast<std::uint8_t>(0xFF << pad);
  return out;
}

std::optional<std::uint64_t> compare_mono(const MonoPicture& a, const MonoPicture& b) {
  if (a.width != b.width) return std::nullopt;
  const std::size_t bpr = (a.width + 7) / 8;
  const std::uint32_t common = std::min(a.rows, b.rows);
  std::uint64_t differ = static_cast<std::uint64_t>(std::max(a.rows, b.rows) - common) * a.width;
  for (std::size_t i = 0; i < common * bpr; ++i) differ += static_cast<std::uint64_t>(__builtin_popcount(a.bytes[i] ^ b.bytes[i]));
  return differ;
}

std::filesystem::path print_output_dir() {
  std::filesystem::path dir = std::filesystem::current_path() / "print_references";
  std::filesystem::create_directories(dir);
  return dir;
}

std::string check_print_reference(std::string_view name, const MonoPicture& picture, double tolerance) {
  const std::string png = mono_png(picture);
  const std::filesystem::path written = print_output_dir() / (std::string(name) + ".png");
  std::ofstream(written, std::ios::binary) << png;
  const std::filesystem::path reference = test_data_path("core/print/testdata/" + std::string(name) + ".png");
  if (const char* update = std::getenv("VELTO_UPDATE_GOLDEN"); update != nullptr && std::string_view(update) == "1")
    std::ofstream(reference, std::ios::binary) << png;
  const auto committed = read_mono_png(read_test_file(reference));
  std::ostringstream why;
  if (!committed) {
    why << "no reference " << reference << " (written " << written << ")";
    return why.str();
  }
  const auto differ = compare_mono(picture, *committed);
  const double dots = static_cast<double>(picture.width) * std::max(picture.rows, committed->rows);
  if (!differ) {
    why << "width " << picture.width << " against the reference's " << committed->width;
    return why.str();
  }
  if (static_cast<double>(*differ) > tolerance * dots) {
    why << *differ << " of " << dots << " dots differ from " << reference << " (rows " << picture.rows << " against "
        << committed->rows << "; written " << written << ")";
    return why.str();
  }
  return "";
}

}  // namespace velto::testing
