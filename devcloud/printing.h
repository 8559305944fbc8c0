// The printer's side of velto_devcloud (devcloud/main.cpp): each job the receipt printer on
// 127.0.0.1 took, written as the paper shows it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace velto::devcloud {

// Writes job `n` into `dir` as job-<n>.png, the picture its raster prints (ESC/POS, else the
// other printers' raster); a stream that reads as neither is kept as it came, as job-<n>.bin.
// One line on standard error says which.
void write_printed_job(const std::filesystem::path& dir, std::size_t n, const std::string& bytes);

// The highest n of the job-<n> files `dir` holds (0 with none): a second run numbers on from the
// first's jobs instead of writing over them.
std::size_t printed_jobs_in(const std::filesystem::path& dir);

}  // namespace velto::devcloud
