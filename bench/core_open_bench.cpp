// Start-up and end of the core (core_new, then the core's end, which closes the store) on an
// existing store of no sales and of 1,000,000 sales keyed by random UUIDs (ledger_seed.h), beside
// the least any start must do: open the SQLite file, run one real statement (the key-value read
// that every start makes, which loads the schema) and close it. Start-up should not grow with the
// ledger: nothing in core_new may scan the ledger tables. The counters give the fdatasync calls of
// one start and of one end (sync_counter.h): on a store that is already set up neither should
// write, so neither should sync.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <string>

#include "base/time/clock.h"
#include "bench/ledger_seed.h"
#include "bench/sync_counter.h"
#include "core/core.h"
#include "core/schema/migrate.h"

namespace {

using velto::bench::must;

// The store of `orders` sales, set up by one start and end of the core before it is measured.
const std::string& existing_store(int orders) {
  static std::map<int, std::string> paths;
  auto it = paths.find(orders);
  if (it != paths.end()) return it->second;
  std::string path = orders == 0 ? (velto::bench::data_dir() / "empty.db").string()
                                 : velto::bench::ledger_store({orders, 500});
  {
    auto core = velto::core_new(velto::VeltoConfig{"https://api.example.invalid", "prod", path, "en", "1.0.0"});
    must(core.has_value(), "first start");
  }
  return paths.emplace(orders, std::move(path)).first->second;
}

void BM_core_new_and_end(benchmark::State& state) {
  const std::string& path = existing_store(static_cast<int>(state.range(0)));
  std::uint64_t open_syncs = 0;
  std::uint64_t close_syncs = 0;
  for (auto _ : state) {
    const std::uint64_t before = velto::bench::fdatasync_calls.load();
    auto core = velto::core_new(velto::VeltoConfig{"https://api.example.invalid", "prod", path, "en", "1.0.0"});
    if (!core) {
      state.SkipWithError(core.error().display().c_str());
      return;
    }
    benchmark::DoNotOptimize(core->get());
    const std::uint64_t opened = velto::bench::fdatasync_calls.load();
    core->reset();
    open_syncs += opened - before;
    close_syncs += velto::bench::fdatasync_calls.load() - opened;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["fdatasync_open"] = static_cast<double>(open_syncs) / n;
  state.counters["fdatasync_close"] = static_cast<double>(close_syncs) / n;
}
BENCHMARK(BM_core_new_and_end)->ArgName("orders")->Arg(0)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_open_statement_close(benchmark::State& state) {
  const std::string& path = existing_store(static_cast<int>(state.range(0)));
  std::uint64_t syncs = 0;
  for (auto _ : state) {
    const std::uint64_t before = velto::bench::fdatasync_calls.load();
    sqlite3* db = nullptr;
    must(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK, "open");
    sqlite3_stmt* st = nullptr;
    must(sqlite3_prepare_v2(db, "SELECT v FROM kv WHERE k='lan_device_id'", -1, &st, nullptr) == SQLITE_OK, "prepare");
    must(sqlite3_step(st) == SQLITE_ROW, "step");
    benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    syncs += velto::bench::fdatasync_calls.load() - before;
  }
  state.counters["fdatasync"] = static_cast<double>(syncs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_open_statement_close)->ArgName("orders")->Arg(0)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace
