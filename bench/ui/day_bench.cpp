// The whole day through the screens, beside the time its calls spent in the core: the steps of the
// day's end-to-end test (ui/tests/system/terminal_day.h: the till's day, then a table's evening), worked
// the same way (the stand-in of the cloud service in process, a printer sink on 127.0.0.1, the real
// Velto.App of the run-time folder over the real libvelto_core.so, offscreen, software scene graph),
// in English light and without the steps' pictures.
//
// Each part of the day runs in a process of its own (this program again, `--day-part=<part>`), as
// the test runs one terminal to a process. Its terminal loads the timed core (timed_core.cpp) in
// place of libvelto_core.so, which passes every call on to the real library and times it: a sync
// call's dispatch, a port call from its dispatch to the core posting its reply. A part reports its
// wall time (from the stand-in's start to the end of the day's last check, the terminal closed) and
// the calls' figures; the benchmark adds the two parts up:
// - day_ms: the whole day's wall time (also the benchmark's manual time);
// - core_ms: the sum of the calls' times (sync and port), with sync_ms and port_ms, and the calls'
//   count, calls (sync_calls, port_calls); busy_ms the time in which at least one call was in the
//   core, the sum's overlaps counted once; open_calls the port calls still unanswered at the end;
// - gui_cpu_ms: the processor time of the GUI thread (the main one, where the screens, their
//   sync calls and the driver run; not the stand-in's, the printer sink's or the core's threads),
//   by that thread's own clock; of it, gui_core_ms inside the core's dispatches (timed by the same
//   clock in the timed core), check_ms in the driver's own checks of what it waits for (its item
//   searches; of them tap_check_ms before the taps and settle_check_ms the settled screens'
//   pictures), and screens_ms the rest: the screens' own work
//   (events, bindings, layout, rendering) with the driver's clicks and keys;
// - process_cpu_ms: the whole process's processor time (user and system), every thread's;
// - pacing_ms: the waits the driver made, summed from their real wall times: before each tap its
//   item standing still for 150 ms (tap_wait_ms, over `taps` taps; still_ms the 150 ms a tap alone),
//   the settled screens (settled_ms) and every other wait on a condition or the printer sink
//   (other_wait_ms); idle_wait_ms the part of them in which the GUI thread did no work (its
//   processor time in the waits taken off): the time it only waited, on its own pacing, the
//   screens' motion, the core's threads, the stand-in or the sink;
// - sells_ms and table_ms, each part's wall time.
// BM_ActsSettle works the same day once more with the driver measuring, after each act a person
// waits on (a sign-in, "Seat and order", a round's bump, the done card's "Cleared"), with the
// screens' motion on as a person has it, how long the window kept changing: a picture every 15 ms
// for 6 s after the tap, the toast and the shown done card blanked (they stay for a person to
// read; the card's fade as it closes counts), the time to the last picture unlike the one before;
// counters <act>_settle_ms, each the act's longest in the day.
// A part's calls that took the most time go to the standard error, by function.
#include <benchmark/benchmark.h>

#include <time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_parts.h"
#include "timed_core.h"
#include "timed_core_reading.h"
#include "ui/tests/system/terminal_day.h"
#include "ui/tests/system/terminal_driver.h"

namespace {

constexpr char kFiguresMark[] = "day-figures";
constexpr velto::bench::Parts kParts{"--day-part=", kFiguresMark, 10 * 60 * 1000};
// The driver's wait before each tap: its item standing still this long (Terminal::tap).
constexpr double kStillMs = 150;

std::int64_t process_cpu_ns() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// One part's figures, or the two parts' sum.
struct Figures {
  std::map<std::string, double> values;
  void add(const Figures& other) {
    for (const auto& [name, value] : other.values) values[name] += value;
  }
};

bool core_calls(DayBenchCoreCalls& out) { return velto::bench::timed_core_calls(VELTO_TIMED_CORE, out); }

// A part of the day in this process: its figures on one line of the standard output.
int work_part(int argc, char** argv, const std::string& part) {
  velto::bench::use_timed_terminal(VELTO_TIMED_CORE);
  QGuiApplication app(argc, argv);
  if (!velto::devcloud::start_ui_program()) return 1;
  namespace day = velto::devcloud::day;
  using velto::devcloud::Waits;
  const velto::devcloud::Waits waits_before = velto::devcloud::driver_waits();
  const std::int64_t gui_cpu_start = velto::devcloud::thread_cpu_ns();
  const std::int64_t process_cpu_start = process_cpu_ns();
  QElapsedTimer clock;
  clock.start();
  const std::string settling = "-settling";
  const bool measure = part.ends_with(settling);
  velto::devcloud::driver_settles().measure = measure;
  const std::string day_part = measure ? part.substr(0, part.size() - settling.size()) : part;
  // The acts' settling is measured as a person sees it, with the screens' motion on; the day's
  // own figures with the test's reduced motion.
  static const day::Look kEnglishMoving{"en-light", ""};
  const day::Look& look = measure ? kEnglishMoving : day::kEnglishLight;
  if (day_part == "sells") {
    day::sells_for_cash_and_card(look, day::Pictures::none);
  } else if (day_part == "table") {
    day::table_in_two_rounds(look, day::Pictures::none);
  } else {
    std::fprintf(stderr, "day bench: no part %s\n", part.c_str());
    return 1;
  }
  const qint64 wall_ns = clock.nsecsElapsed();
  const std::int64_t gui_cpu_ns = velto::devcloud::thread_cpu_ns() - gui_cpu_start;
  const std::int64_t process_ns = process_cpu_ns() - process_cpu_start;
  const velto::devcloud::Waits& waits = velto::devcloud::driver_waits();
  auto waited = [&](const std::int64_t(Waits::*field)[Waits::kinds], Waits::Kind kind) {
    return static_cast<long long>((waits.*field)[kind] - (waits_before.*field)[kind]);
  };
  std::int64_t waits_cpu_ns = 0;
  std::int64_t check_ns = 0;
  for (int k = 0; k < Waits::kinds; ++k) {
    waits_cpu_ns += waited(&Waits::cpu_ns, Waits::Kind(k));
    check_ns += waited(&Waits::check_cpu_ns, Waits::Kind(k));
  }
  if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) {
    std::fprintf(stderr, "day bench: the %s part of the day failed (its checks above)\n", part.c_str());
    return 1;
  }
  auto calls = std::make_unique<DayBenchCoreCalls>();
  if (!core_calls(*calls)) {
    std::fprintf(stderr, "day bench: the terminal did not load the timed core %s\n", VELTO_TIMED_CORE);
    return 1;
  }
  std::printf("%s wall_ns=%lld sync_calls=%lld sync_ns=%lld port_calls=%lld port_ns=%lld port_open=%lld busy_ns=%lld "
              "gui_cpu_ns=%lld gui_core_ns=%lld check_ns=%lld process_cpu_ns=%lld taps=%d tap_wait_ns=%lld "
              "settled_ns=%lld other_wait_ns=%lld waits_cpu_ns=%lld tap_check_ns=%lld settle_check_ns=%lld\n",
              kFiguresMark, static_cast<long long>(wall_ns), static_cast<long long>(calls->sync_calls),
              static_cast<long long>(calls->sync_ns), static_cast<long long>(calls->port_calls),
              static_cast<long long>(calls->port_ns), static_cast<long long>(calls->port_open),
              static_cast<long long>(calls->busy_ns), static_cast<long long>(gui_cpu_ns),
              static_cast<long long>(calls->gui_core_cpu_ns), static_cast<long long>(check_ns),
              static_cast<long long>(process_ns), velto::devcloud::Terminal::taps_made(),
              waited(&Waits::wall_ns, Waits::tap), waited(&Waits::wall_ns, Waits::settle),
              waited(&Waits::wall_ns, Waits::other), static_cast<long long>(waits_cpu_ns),
              waited(&Waits::check_cpu_ns, Waits::tap), waited(&Waits::check_cpu_ns, Waits::settle));
  if (measure) {
    std::printf("%s", kFiguresMark);
    for (const auto& [act, ms] : velto::devcloud::driver_settles().ms) std::printf(" %s_settle_ms=%.1f", act.c_str(), ms);
    std::printf("\n");
  }
  std::fflush(stdout);
  // The functions that took the most time, for whoever reads the run.
  std::vector<int> numbers;
  for (int n = 0; n <= DAY_BENCH_MAX_FUNCTION; ++n) {
    if (calls->calls_of[n] > 0) numbers.push_back(n);
  }
  std::ranges::sort(numbers, [&](int a, int b) { return calls->ns_of[a] > calls->ns_of[b]; });
  std::fprintf(stderr, "day bench: %s: %.1f ms, %lld calls in the core for %.1f ms; the most time:\n", part.c_str(),
               double(wall_ns) / 1e6, static_cast<long long>(calls->sync_calls + calls->port_calls),
               double(calls->sync_ns + calls->port_ns) / 1e6);
  for (std::size_t i = 0; i < numbers.size() && i < 12; ++i) {
    const int n = numbers[i];
    std::fprintf(stderr, "  %-36s %5lld calls %9.2f ms\n", std::string(velto::bench::api_function_name(n)).c_str(),
                 static_cast<long long>(calls->calls_of[n]), double(calls->ns_of[n]) / 1e6);
  }
  return 0;
}

// Runs `part` as a process of its own and reads its figures; an error text when it failed.
void BM_WholeDay(benchmark::State& state) {
  for (auto _ : state) {
    Figures day;
    double part_ms[2] = {0, 0};
    int i = 0;
    for (const char* part : {"sells", "table"}) {
      Figures one;
      if (const std::string error = velto::bench::run_part(kParts, part, one.values); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
      }
      part_ms[i++] = one.values["wall_ns"] / 1e6;
      day.add(one);
    }
    auto& v = day.values;
    state.SetIterationTime(v["wall_ns"] / 1e9);
    state.counters["day_ms"] = v["wall_ns"] / 1e6;
    state.counters["core_ms"] = (v["sync_ns"] + v["port_ns"]) / 1e6;
    state.counters["sync_ms"] = v["sync_ns"] / 1e6;
    state.counters["port_ms"] = v["port_ns"] / 1e6;
    state.counters["busy_ms"] = v["busy_ns"] / 1e6;
    state.counters["calls"] = v["sync_calls"] + v["port_calls"];
    state.counters["sync_calls"] = v["sync_calls"];
    state.counters["port_calls"] = v["port_calls"];
    state.counters["open_calls"] = v["port_open"];
    state.counters["gui_cpu_ms"] = v["gui_cpu_ns"] / 1e6;
    state.counters["gui_core_ms"] = v["gui_core_ns"] / 1e6;
    state.counters["check_ms"] = v["check_ns"] / 1e6;
    state.counters["tap_check_ms"] = v["tap_check_ns"] / 1e6;
    state.counters["settle_check_ms"] = v["settle_check_ns"] / 1e6;
    state.counters["screens_ms"] = (v["gui_cpu_ns"] - v["gui_core_ns"] - v["check_ns"]) / 1e6;
    state.counters["process_cpu_ms"] = v["process_cpu_ns"] / 1e6;
    const double waited_ns = v["tap_wait_ns"] + v["settled_ns"] + v["other_wait_ns"];
    state.counters["pacing_ms"] = waited_ns / 1e6;
    state.counters["idle_wait_ms"] = (waited_ns - v["waits_cpu_ns"]) / 1e6;
    state.counters["taps"] = v["taps"];
    state.counters["tap_wait_ms"] = v["tap_wait_ns"] / 1e6;
    state.counters["still_ms"] = v["taps"] * kStillMs;
    state.counters["settled_ms"] = v["settled_ns"] / 1e6;
    state.counters["other_wait_ms"] = v["other_wait_ns"] / 1e6;
    state.counters["sells_ms"] = part_ms[0];
    state.counters["table_ms"] = part_ms[1];
  }
}
// A day takes some seconds: three of them.
BENCHMARK(BM_WholeDay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

// The acts' settling, measured over both parts of the day; the day's wall time is its manual time.
void BM_ActsSettle(benchmark::State& state) {
  static const char* const kActs[] = {"sign_in", "seat_and_order", "bump", "cleared"};
  for (auto _ : state) {
    std::map<std::string, double> longest;
    double wall_ns = 0;
    for (const char* part : {"sells-settling", "table-settling"}) {
      std::map<std::string, double> one;
      if (const std::string error = velto::bench::run_part(kParts, part, one); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
      }
      wall_ns += one["wall_ns"];
      for (const char* act : kActs) {
        const std::string key = std::string(act) + "_settle_ms";
        if (one.contains(key)) longest[key] = std::max(longest[key], one[key]);
      }
    }
    for (const char* act : kActs) {
      const std::string key = std::string(act) + "_settle_ms";
      if (!longest.contains(key)) {
        state.SkipWithError(("the day never measured " + std::string(act)).c_str());
        return;
      }
      state.counters[key] = longest[key];
    }
    state.SetIterationTime(wall_ns / 1e9);
  }
}
BENCHMARK(BM_ActsSettle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) { return velto::bench::parts_main(argc, argv, kParts, work_part); }
