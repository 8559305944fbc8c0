/*
 * Turns the bytes of one print job into a picture file and finds the highest job number a
 * directory already holds. The two meet only in the file names: the writer makes job-<n> with .png
 * or .bin, and the scan reads n back from the stem, so both must keep the same prefix.
 */
#include "devcloud/printing.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "testing/mono_png.h"
#include "testing/raster_stream.h"

namespace velto::devcloud {

void write_printed_job(const std::filesystem::path& dir, std::size_t n, const std::string& bytes) {
  const std::string name = "job-" + std::to_string(n);
  testing::PrintedBitmap printed = testing::read_escpos_stream(bytes);
  // A read without error but with no rows counts as a miss too, so the second reader gets its
  // turn.
  if (!printed.error.empty() || printed.rows == 0) printed = testing::read_star_stream(bytes);
  if (!printed.error.empty() || printed.rows == 0) {
    std::ofstream(dir / (name + ".bin"), std::ios::binary) << bytes;
    std::fprintf(stderr, "printer: job %zu (%zu bytes) is no raster I read; kept as %s.bin\n", n, bytes.size(), name.c_str());
    return;
  }
  testing::MonoPicture picture{printed.bytes_per_row * 8, printed.rows, printed.bytes};
  std::ofstream(dir / (name + ".png"), std::ios::binary) << testing::mono_png(picture);
  std::fprintf(stderr, "printer: job %zu -> %s\n", n, (dir / (name + ".png")).c_str());
}

std::size_t printed_jobs_in(const std::filesystem::path& dir) {
  std::size_t highest = 0;
  std::error_code ec;
  // With the error code passed, a directory that can't be opened gives an empty loop and so 0, not
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string stem = entry.path().stem().string();
    if (stem.rfind("job-", 0) != 0 || stem.size() == 4) continue;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(stem.c_str() + 4, &end, 10);
    // The number must run to the end of the stem: job-12.png gives 12, job-12a.png is passed over.
    if (end != nullptr && *end == '\0' && n > highest) highest = static_cast<std::size_t>(n);
  }
  return highest;
}

}  // namespace velto::devcloud
