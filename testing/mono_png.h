// 1-bit pictures of printed documents as PNG files, for the print tests' references: written as
// 1-bit greyscale (black ink on white paper), read back only in that form.
//
// compare_mono counts the dots that differ between two pictures of the same width; a picture with
// a different width never matches, a different height counts every dot of the extra rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::testing {

struct MonoPicture {
  std::uint32_t width = 0;
  std::uint32_t rows = 0;
  std::vector<std::uint8_t> bytes;  // rows x ceil(width / 8), MSB the leftmost dot, 1 black
};

std::string mono_png(const MonoPicture& picture);
// None for anything but the 1-bit greyscale PNG mono_png writes.
std::optional<MonoPicture> read_mono_png(std::string_view png);

// Differing dots; none when the widths differ.
std::optional<std::uint64_t> compare_mono(const MonoPicture& a, const MonoPicture& b);

// The print tests' output folder in the build tree (created).
std::filesystem::path print_output_dir();

// Writes `picture` as <name>.png into print_output_dir() and compares it with the committed
// reference core/print/testdata/<name>.png: "" when they differ in at most `tolerance` of the dots
// (a fraction), else what differs. VELTO_UPDATE_GOLDEN=1 first rewrites the reference.
std::string check_print_reference(std::string_view name, const MonoPicture& picture, double tolerance = 0.002);

}  // namespace velto::testing
