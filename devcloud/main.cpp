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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "devcloud/dev_cloud.h"
#include "devcloud/printing.h"
#include "testing/printer_sink.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

int usage() {
  std::fprintf(stderr,
               "usage: velto_devcloud --port N --seed DIR --state FILE [--no-till] "
               "[--printer-port N --prints DIR]\n");
  return 2;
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
  const std::size_t before = printer ? velto::devcloud::printed_jobs_in(prints) : 0;
  std::size_t written = 0;
  while (!g_stop) {
    // A job is whole once its connection ended; the sink keeps every one in order.
    if (printer && printer->wait_for_closed(written + 1, std::chrono::milliseconds(200))) {
      const auto jobs = printer->received();
      velto::devcloud::write_printed_job(prints, before + written + 1, jobs.at(written));
      ++written;
    } else if (!printer) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  // The jobs that ended while the stop came are written too.
  while (printer && printer->wait_for_closed(written + 1, std::chrono::milliseconds(0))) {
    const auto jobs = printer->received();
    velto::devcloud::write_printed_job(prints, before + written + 1, jobs.at(written));
    ++written;
  }
  std::fprintf(stderr, "velto_devcloud: stopped\n");
  return 0;
}
