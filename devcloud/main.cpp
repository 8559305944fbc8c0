// velto_devcloud: the local stand-in of the cloud service (dev_cloud.h) as a program, with the
// receipt printer the terminal prints to.
//
//   velto_devcloud --port 8787 --seed devcloud/seed --state build/run/devcloud.db
//                  [--no-till] [--printer-port 9100 --prints build/run/prints]
//
// Logs one line per request on standard error; runs until SIGINT or SIGTERM. With --printer-port
// it also listens there as a network printer and writes each job that ends as a PNG picture
// (job-<n>.png, numbered on after the jobs the folder already holds) into the --prints folder. Exit 2 for wrong arguments, 1 when it cannot start
// (the message names the seed file or the port).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "devcloud/dev_cloud.h"
#include "testing/mono_png.h"
#include "testing/printer_sink.h"
#include "testing/raster_stream.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

int usage() {
  std::fprintf(stderr,
               "usage: velto_devcloud --port N --seed DIR --state FILE [--no-till] "
               "[--printer-port N --prints DIR]\n");
  return 2;
}

// Writes the picture a printer job prints; a stream that does not read is kept as it came.
void write_job(const std::filesystem::path& dir, std::size_t n, const std::string& bytes) {
  const std::string name = "job-" + std::to_string(n);
  velto::testing::PrintedBitmap printed = velto::testing::read_escpos_stream(bytes);
  if (!printed.error.empty() || printed.rows == 0) printed = velto::testing::read_star_stream(bytes);
  if (!printed.error.empty() || printed.rows == 0) {
    std::ofstream(dir / (name + ".bin"), std::ios::binary) << bytes;
    std::fprintf(stderr, "printer: job %zu (%zu bytes) is no raster I read; kept as %s.bin\n", n, bytes.size(), name.c_str());
    return;
  }
  velto::testing::MonoPicture picture{printed.bytes_per_row * 8, printed.rows, printed.bytes};
  std::ofstream(dir / (name + ".png"), std::ios::binary) << velto::testing::mono_png(picture);
  std::fprintf(stderr, "printer: job %zu -> %s\n", n, (dir / (name + ".png")).c_str());
}

// The highest n of the job-<n> files `dir` holds (0 with none): a second run numbers on from the
// first's jobs instead of writing over them.
std::size_t jobs_in(const std::filesystem::path& dir) {
  std::size_t highest = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string stem = entry.path().stem().string();
    if (stem.rfind("job-", 0) != 0 || stem.size() == 4) continue;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(stem.c_str() + 4, &end, 10);
    if (end != nullptr && *end == '\0' && n > highest) highest = static_cast<std::size_t>(n);
  }
  return highest;
}

}  // namespace

int main(int argc, char** argv) {
  velto::devcloud::DevCloudOptions options;
  std::optional<int> printer_port;
  std::string prints;
  bool port_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--no-till") {
      options.open_till = false;
    } else if (arg == "--port" && has_value) {
      options.port = std::atoi(argv[++i]);
      port_given = options.port > 0;
    } else if (arg == "--seed" && has_value) {
      options.seed_dir = argv[++i];
    } else if (arg == "--state" && has_value) {
      options.state_file = argv[++i];
    } else if (arg == "--printer-port" && has_value) {
      printer_port = std::atoi(argv[++i]);
    } else if (arg == "--prints" && has_value) {
      prints = argv[++i];
    } else {
      return usage();
    }
  }
  if (!port_given || options.seed_dir.empty() || options.state_file.empty()) return usage();
  if (printer_port && (*printer_port <= 0 || prints.empty())) return usage();

  auto cloud = velto::devcloud::DevCloud::start(options);
  if (!cloud) {
    std::fprintf(stderr, "velto_devcloud: %s\n", cloud.error().display().c_str());
    return 1;
  }
  std::unique_ptr<velto::testing::PrinterSink> printer;
  if (printer_port) {
    std::filesystem::create_directories(prints);
    printer = std::make_unique<velto::testing::PrinterSink>(velto::testing::PrinterSink::Options{.port = *printer_port});
  }
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::fprintf(stderr, "velto_devcloud: listening on %s%s\n", (*cloud)->base_url().c_str(),
               printer ? (", printer on 127.0.0.1:" + std::to_string(*printer_port)).c_str() : "");
  const std::size_t before = printer ? jobs_in(prints) : 0;
  std::size_t written = 0;
  while (!g_stop) {
    // A job is whole once its connection ended; the sink keeps every one in order.
    if (printer && printer->wait_for_closed(written + 1, std::chrono::milliseconds(200))) {
      const auto jobs = printer->received();
      write_job(prints, before + written + 1, jobs.at(written));
      ++written;
    } else if (!printer) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  // The jobs that ended while the stop came are written too.
  while (printer && printer->wait_for_closed(written + 1, std::chrono::milliseconds(0))) {
    const auto jobs = printer->received();
    write_job(prints, before + written + 1, jobs.at(written));
    ++written;
  }
  std::fprintf(stderr, "velto_devcloud: stopped\n");
  return 0;
}
