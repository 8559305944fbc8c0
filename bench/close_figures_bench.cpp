// The close-till preview (till_close_figures) of the current till of 500 sales, in ledgers of
// 1,000 and 100,000 sales (ledger_seed.h), beside the ledger till report of the same till alone
// (the part of the preview that reads the till's rows): the preview should cost little more than
// that report, and neither should grow with the ledger.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "base/time/clock.h"
#include "bench/ledger_seed.h"
#include "core/ledger_ops/close_figures.h"
#include "core/schema/migrate.h"
#include "core/till/local_till_report.h"

namespace {

using velto::bench::LedgerShape;
using velto::bench::must;

// The shape's store, with the current till pointed at for the user "bench-user".
velto::store::Store& store_of(const LedgerShape& shape) {
  static std::map<int, std::shared_ptr<velto::store::Store>> open;
  auto& s = open[shape.orders];
  if (!s) {
    auto opened = velto::schema::open_store(velto::bench::ledger_store(shape), velto::SystemClock::instance());
    must(opened.has_value(), "open");
    s = std::move(*opened);
    must(s->kv_set("till:active_user", "bench-user").has_value(), "active user");
    must(s->kv_set("device_till:bench-user", velto::bench::current_till(shape)).has_value(), "device till");
  }
  return *s;
}

void BM_till_close_figures(benchmark::State& state) {
  const LedgerShape shape{static_cast<int>(state.range(0)), 500};
  velto::store::Store& store = store_of(shape);
  const velto::ledger_ops::CloseFiguresContext context{
      .store = store, .label = [](std::string_view code) { return std::string(code); }};
  for (auto _ : state) {
    auto preview = velto::ledger_ops::till_close_figures(context);
    must(preview.has_value() && !preview->methods.empty(), "preview");
    benchmark::DoNotOptimize(preview);
  }
}
BENCHMARK(BM_till_close_figures)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_till_report_of_the_close(benchmark::State& state) {
  const LedgerShape shape{static_cast<int>(state.range(0)), 500};
  velto::store::Store& store = store_of(shape);
  const std::string till = velto::bench::current_till(shape);
  for (auto _ : state) {
    auto report = velto::till::till_report_from_ledger(store, till);
    must(report && *report, "report");
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_till_report_of_the_close)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
