// The acts a person waits on, each from its tap to the window's last changed frame, beside the
// goal of a screen standing still within a second: through the real UI program (Velto.App of the
// run-time folder) over the real libvelto_core.so and the stand-in of the cloud service in this
// process (devcloud), offscreen, software scene graph, the product's own motion:
// - "Exact" of a counter sale of two espressos in cash, no printer set: the done card drops in and
//   its settle mark plays (`charge`);
// - "Charge" of a counter sale of one espresso by card with the printer out of reach (its address a
//   port on 127.0.0.1 that refuses every connection): the card's print line goes from printing to
//   "Couldn't reach the printer" (`card_printer_away`);
// - the waitlist's party (the seed's, for any terrace table) seated at T5 from the waitlist sheet
//   through the table picker: the tap on T5 in the picker (`waitlist_seating`);
// - the seed's booking seated at its table from the arrivals sheet: the tap on its row
//   (`booking_seated`).
// How long the window kept changing: a picture every 15 ms up to 6 s after the tap, the places the
// toast's pill took blanked from its first picture on (it stays for a person to read, and goes some
// 3 s later of its own) but not the done card, whose own motion (its mark, its print line) counts; the time of the last picture unlike the one before it. One process (this
// program again, `--acts-part=run`) with a fresh home works the four acts; counters
// <act>_settle_ms. An act not worked is no figure: the run fails, naming it (a bench that finds
// nothing fails). VELTO_SETTLE_TRACE=1 prints each change's time and the box it changed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPoint>
#include <QTest>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bench_parts.h"
#include "devcloud/dev_cloud.h"
#include "testing/printer_sink.h"
#include "testing/temp_dir.h"
#include "timed_core.h"
#include "timed_core_reading.h"
#include "ui/tests/system/terminal_day.h"
#include "ui/tests/system/terminal_driver.h"

namespace {

namespace dc = velto::devcloud;
namespace day = velto::devcloud::day;

constexpr char kFiguresMark[] = "acts-figures";
constexpr velto::bench::Parts kParts{"--acts-part=", kFiguresMark, 5 * 60 * 1000};
const char* const kActs[] = {"charge", "card_printer_away", "waitlist_seating", "booking_seated"};

// The seed's waiting party, its terrace table T5, and its booking.
const QString kWaiting = QStringLiteral("21c7dc37-0418-5acd-ae67-6a34d46ca3a7");
const QString kT5 = QStringLiteral("table-f403ea93-08a3-524e-9c73-5fc23b175c5f");
const QString kBooking = QStringLiteral("034c46aa-8410-5e9e-ad07-243e0b959bb8");

// The item `name` (inside `within`, none: anywhere) clicked where the driver taps it, once it stood
// still; then how long the window kept changing, from the click; none when there was nothing to tap.
std::optional<double> settle_of(dc::Terminal& t, const char* act, const QString& within, const QString& name) {
  const std::optional<QPoint> at = t.still_at(within, name);
  if (!at) {
    std::fprintf(stderr, "acts bench: %s: no %s to tap\n", act, qPrintable(name));
    return std::nullopt;
  }
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(&t.view(), Qt::LeftButton, {}, *at);
  const double ms = t.last_change_ms(6000, 15, &clock, dc::Terminal::Readable::toast_kept);
  std::fprintf(stderr, "acts bench: %s: the window changed last %.0f ms after the tap\n", act, ms);
  return ms;
}

// `count` espressos in the walk-in cart and the charge sheet open on them, paid by `method`.
bool espressos_on_the_sheet(dc::Terminal& t, int count, const QString& method) {
  if (!day::open_tab(t, QStringLiteral("sell")) || !t.wait(QStringLiteral("screen-sell"))) return false;
  if (!t.tap(QStringLiteral("category-adac7ea8-3863-5e0d-abe9-3b8e9250a46b"))) return false;
  for (int n = 1; n <= count; ++n) {
    if (!day::add_to_cart(t, day::kEspresso, n)) return false;
  }
  return t.tap(QStringLiteral("cart-cta")) && t.wait(QStringLiteral("charge-sheet")) && t.tap(method);
}

// The printer's address typed in the settings' printer sheet.
bool printer_at(dc::Terminal& t, int port) {
  if (!t.tap(QStringLiteral("rail-person")) || !t.tap(QStringLiteral("person-settings")) ||
      !t.wait(QStringLiteral("screen-settings")))
    return false;
  (void)t.settled();
  if (!t.tap(QStringLiteral("row-printer")) || !t.wait(QStringLiteral("printer-sheet")) ||
      !t.fill(QStringLiteral("printer-host"), QStringLiteral("127.0.0.1:%1").arg(port)))
    return false;
  QTest::keyClick(&t.view(), Qt::Key_Return);
  return t.tap(QStringLiteral("sheet-close")) && t.gone(QStringLiteral("printer-sheet"));
}

int work_part(int argc, char** argv, const std::string& part) {
  velto::bench::use_timed_terminal(VELTO_TIMED_CORE);
  QGuiApplication app(argc, argv);
  if (!dc::start_ui_program()) return 1;
  if (part != "run") {
    std::fprintf(stderr, "acts bench: no part %s\n", part.c_str());
    return 1;
  }
  velto::testing::TempDir dir;
  const QString home = QString::fromStdString(dir.path().string());
  QDir().mkpath(home + QStringLiteral("/data"));
  auto started = dc::DevCloud::start({.seed_dir = VELTO_DEVCLOUD_SEED,
                                      .state_file = dir.file("devcloud.db"),
                                      .port = 0,
                                      .log = [](const std::string&) {}});
  if (!started) {
    std::fprintf(stderr, "acts bench: the stand-in did not start: %s\n", started.error().display().c_str());
    return 1;
  }
  std::unique_ptr<dc::DevCloud> cloud = std::move(*started);
  // A printer out of reach: a port of this machine that refuses every connection.
  velto::testing::PrinterSink away(velto::testing::PrinterSink::Options{.listening = false});
  std::map<std::string, double> settles;
  const auto fail = [&](const char* why) {
    std::fprintf(stderr, "acts bench: %s\n", why);
    return 1;
  };
  {
    dc::Terminal t(home, cloud->base_url());
    if (!t.enrol_and_enter(QStringLiteral("1234")) || !t.wait(QStringLiteral("role-shell"))) return fail("not signed in");
    (void)t.settled();

    // The counter sale in cash, "Exact" (which charges), no printer set.
    if (!espressos_on_the_sheet(t, 2, day::kCash)) return fail("no cash sale");
    if (auto ms = settle_of(t, "charge", {}, QStringLiteral("charge-exact"))) settles["charge"] = *ms;
    if (!t.tap(QStringLiteral("done-new-sale")) || !t.gone(QStringLiteral("done-card"))) return fail("no new sale");

    // A card sale with the printer out of reach.
    if (!printer_at(t, away.port())) return fail("no printer set");
    if (!espressos_on_the_sheet(t, 1, day::kCard)) return fail("no card sale");
    if (auto ms = settle_of(t, "card_printer_away", {}, QStringLiteral("charge-charge"))) settles["card_printer_away"] = *ms;
    if (!t.tap(QStringLiteral("done-new-sale")) || !t.gone(QStringLiteral("done-card"))) return fail("no new sale");

    // The waiting party seated at T5, picked in the table picker.
    if (!day::open_tab(t, QStringLiteral("floor")) || !t.wait(QStringLiteral("screen-floor"))) return fail("no floor");
    (void)t.settled();
    if (!t.tap(QStringLiteral("floor-waitlist")) || !t.tap(QStringLiteral("floor-sheet-row-") + kWaiting) ||
        !t.wait(QStringLiteral("table-picker")))
      return fail("no table picker for the waiting party");
    if (auto ms = settle_of(t, "waitlist_seating", QStringLiteral("table-picker"), kT5)) settles["waitlist_seating"] = *ms;

    // The booking seated at its table.
    if (!t.tap(QStringLiteral("floor-arrivals")) || !t.wait(QStringLiteral("floor-arrivals-sheet"))) return fail("no arrivals");
    if (auto ms = settle_of(t, "booking_seated", {}, QStringLiteral("floor-sheet-row-") + kBooking)) settles["booking_seated"] = *ms;
  }
  std::string line = kFiguresMark;
  for (const auto& [act, ms] : settles) line += " " + act + "_settle_ms=" + std::to_string(ms);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return 0;
}

void BM_ActsToStill(benchmark::State& state) {
  for (auto _ : state) {
    std::map<std::string, double> figures;
    if (const std::string error = velto::bench::run_part(kParts, "run", figures); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    double longest = 0;
    std::string missing;
    for (const char* act : kActs) {
      const std::string key = std::string(act) + "_settle_ms";
      if (!figures.contains(key)) {
        missing += (missing.empty() ? "" : ", ") + std::string(act);
        continue;
      }
      state.counters[key] = figures[key];
      longest = std::max(longest, figures[key]);
    }
    if (!missing.empty()) {
      state.SkipWithError(("acts not worked: " + missing).c_str());
      return;
    }
    state.SetIterationTime(longest / 1e3);
  }
}
// A run takes some seconds: three of them.
BENCHMARK(BM_ActsToStill)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) { return velto::bench::parts_main(argc, argv, kParts, work_part); }
