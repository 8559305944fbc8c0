// The close-till preview (till_close_figures) of the current till of 500 sales, in ledgers of
// 1,000 and 100,000 sales (ledger_seed.h), beside the ledger till report of the same till alone
// (the part of the preview that reads the till's rows): the preview should cost little more than
// that report, and neither should grow with the ledger.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "base/time/clock.h"
#include "bench/current_till_store.h"
#include "bench/ledger_seed.h"
#include "core/ledger_ops/close_figures.h"
#include "core/schema/migrate.h"
#include "core/session/session.h"
#include "core/till/local_till_report.h"

namespace {

using velto::bench::LedgerShape;
using velto::bench::must;

void BM_till_close_figures(benchmark::State& state) {
  const LedgerShape shape{static_cast<int>(state.range(0)), 500};
  velto::store::Store& store = velto::bench::store_with_current_till(shape);
  // Signed out: the ask for the till's history stops at the session, as on a terminal offline.
  const velto::session::SessionSlot session;
  velto::ledger_ops::TillFills fills;
  const velto::ledger_ops::CloseFiguresContext context{
      .store = store,
      .ask = {.session = session, .fills = fills, .start = {}},
      .label = [](std::string_view code) { return std::string(code); },
      .lan_device_id = "bench-device"};
  for (auto _ : state) {
    auto preview = velto::ledger_ops::till_close_figures(context);
    must(preview.has_value() && !preview->methods.empty(), "preview");
    benchmark::DoNotOptimize(preview);
  }
}
BENCHMARK(BM_till_close_figures)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_till_report_of_the_close(benchmark::State& state) {
  const LedgerShape shape{static_cast<int>(state.range(0)), 500};
  velto::store::Store& store = velto::bench::store_with_current_till(shape);
  const std::string till = velto::bench::current_till(shape);
  for (auto _ : state) {
    auto report = velto::till::till_report_from_ledger(store, till);
    must(report && *report, "report");
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_till_report_of_the_close)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
