// A terminal's memory through a day of sales: the built velto of the run-time folder, as staff run
// it (a child process with a home of its own, offscreen, software scene graph, the bundled fonts),
// against the stand-in of the cloud service in this process, whose address its boot takes from a
// preloaded library (ui/testing/cloud_address_preload.cpp: the program runs unchanged). Worked by a
// script of steps (runner/drive.h) as a person works it: enrolled with the seed's code, the teller
// signed in (her till is open at the service), then 500 sales, each an espresso tapped on the menu
// and charged by card, its done card closed with "New sale", and after each sale three screen
// changes (the orders tab, the till tab, back to the sell tab).
//
// The program's resident memory (VmRSS of /proc/<pid>/status, with its anonymous and file-backed
// parts) is read after the sign-in and after every 100 sales, when the script prints its mark, and
// written to the standard error with the store's size on disk beside it. The limit is the goal of a
// day: after the first 100 sales, the terminal grows by no more than its store does (the pages of
// the store's file the program maps or caches). Counters: rss_<n>_mb for n = 0, 100, ..., 500;
// growth_mb (500 less 100), store_growth_mb (the store's file, 500 less 100), limit_mb (the
// resident memory at 100 and the store's growth), and growth_beyond_store_mb (growth_mb less
// store_growth_mb). The manual time is the 500 sales' wall time. VELTO_MEMORY_DAY_SALES sets
// another count of sales (a multiple of 100) for a shorter look.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "terminal_memory.h"

namespace {

namespace vb = velto::bench;

constexpr int kStep = 100;

int sales_of_the_day() {
  const int asked = std::atoi(std::getenv("VELTO_MEMORY_DAY_SALES") ? std::getenv("VELTO_MEMORY_DAY_SALES") : "500");
  return asked >= kStep ? asked / kStep * kStep : 500;
}

QByteArray script(int sales) {
  QByteArray s = vb::kSignedInSteps;
  for (int i = 1; i <= sales; ++i) {
    s += "tap tile-d684ee2a-c550-5d76-8476-18f9409ef91d\n"
         "text cart-count 1\n"
         "tap cart-cta\n"
         "wait charge-sheet\n"
         "tap charge-method-55cbef53-26e9-5554-93ae-e885626f6816\n"
         "tap charge-charge\n"
         "wait done-card\n"
         "tap done-new-sale\n"
         "gone done-card\n"
         "tap rail-tab-3\nwait orders-list\n"
         "tap rail-tab-4\nwait screen-till\n"
         "tap rail-tab-0\nwait screen-sell\n";
    if (i % kStep == 0) s += vb::kMarkStep;
  }
  return s + "quit\n";
}

void BM_DayOfSales(benchmark::State& state) {
  const int sales = sales_of_the_day();
  for (auto _ : state) {
    std::map<int, vb::Resident> seen;  // by sales done
    std::map<int, double> store_mb;
    const vb::MarkedRun run =
        vb::run_marked(script(sales), sales / kStep + 1, [&](int mark, const vb::Resident& r, double store) {
          const int done = mark * kStep;
          seen[done] = r;
          store_mb[done] = store;
          std::fprintf(stderr, "memory_day: %3d sales: resident %.1f MB (anonymous %.1f, file %.1f), store %.2f MB\n", done,
                       r.rss_mb, r.anon_mb, r.file_mb, store);
        });
    if (!run.stopped.empty()) {
      return state.SkipWithError(
          ("the day stopped after " + std::to_string(std::max(0, run.marks - 1) * kStep) + " sales: " + run.stopped).c_str());
    }
    state.SetIterationTime(run.since_first_s);
    for (const auto& [n, r] : seen) state.counters["rss_" + std::to_string(n) + "_mb"] = r.rss_mb;
    const double growth = seen[sales].rss_mb - seen[kStep].rss_mb;
    const double store_growth = store_mb[sales] - store_mb[kStep];
    state.counters["growth_mb"] = growth;
    state.counters["store_growth_mb"] = store_growth;
    state.counters["limit_mb"] = seen[kStep].rss_mb + store_growth;
    state.counters["growth_beyond_store_mb"] = growth - store_growth;
    state.counters["anon_growth_mb"] = seen[sales].anon_mb - seen[kStep].anon_mb;
  }
}
BENCHMARK(BM_DayOfSales)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
