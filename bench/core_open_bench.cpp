// Start-up and end of the core (core_new, then the core's end, which closes the store) on an
// existing store of no sales and of 1,000,000 sales keyed by random UUIDs (ledger_seed.h), beside
// the least any start must do: open the SQLite file, run one real statement (the key-value read
// that every start makes, which loads the schema) and close it. Start-up should not grow with the
// ledger: nothing in core_new may scan the ledger tables. The counters give the fdatasync calls of
// one start and of one end (sync_counter.h): on a store that is already set up neither should
// write, so neither should sync. The `_catalog` pair does the same on a store of no sales holding
// the generated catalog of 2,000 items, 300 modifier groups and 100 combos as a catalog refresh
// leaves it (testing/generated_catalog.h), its lists indexed as the refresh indexes them: a start
// must not read the catalog either.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "base/time/clock.h"
#include "bench/ledger_seed.h"
#include "bench/sync_counter.h"
#include "core/core.h"
#include "core/menu/item_alone.h"
#include "core/menu/menu_slot.h"
#include "core/schema/migrate.h"
#include "core/store/store.h"
#include "testing/generated_catalog.h"

namespace {

using velto::bench::must;

constexpr int kCatalog = -1;  // no sales, the generated catalog

// The store of `orders` sales (or of kCatalog), set up by one start and end of the core before it
// is measured.
const std::string& existing_store(int orders) {
  static std::map<int, std::string> paths;
  auto it = paths.find(orders);
  if (it != paths.end()) return it->second;
  std::string path = orders == 0           ? (velto::bench::data_dir() / "empty.db").string()
                     : orders == kCatalog ? (velto::bench::data_dir() / "catalog.db").string()
                                          : velto::bench::ledger_store({orders, 500});
  {
    auto core = velto::core_new(velto::VeltoConfig{"https://api.example.invalid", "prod", path, "en", "1.0.0"});
    must(core.has_value(), "first start");
    if (orders == kCatalog) {
      velto::testing::CatalogShape shape;
      shape.addons = 500;
      must((*core)->store().kv_set_batch(velto::testing::generate_catalog(shape).entries()).has_value(), "catalog");
      // As the refresh that stored it indexes what it stored.
      velto::menu::prepare_item_indexes((*core)->store(), (*core)->menu().item_indexes());
    }
  }
  return paths.emplace(orders, std::move(path)).first->second;
}

void core_new_and_end(benchmark::State& state, const std::string& path) {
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

void BM_core_new_and_end(benchmark::State& state) { core_new_and_end(state, existing_store(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_core_new_and_end)->ArgName("orders")->Arg(0)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_core_new_and_end_catalog(benchmark::State& state) { core_new_and_end(state, existing_store(kCatalog)); }
BENCHMARK(BM_core_new_and_end_catalog)->Unit(benchmark::kMicrosecond);

// A thread that waits until it is told to stop, as the one thread every start of the core keeps
// does (the integrity check waits for its first 20 seconds to pass; the store's WAL checkpointer
// starts its thread only with the first checkpoint due).
std::jthread waiting_thread() {
  return std::jthread([](std::stop_token stop) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait(lock, stop, [] { return false; });
  });
}

void open_statement_close(benchmark::State& state, const std::string& path, bool with_thread = false) {
  std::uint64_t syncs = 0;
  for (auto _ : state) {
    const std::uint64_t before = velto::bench::fdatasync_calls.load();
    std::jthread thread;
    if (with_thread) thread = waiting_thread();
    sqlite3* db = nullptr;
    must(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK, "open");
    sqlite3_stmt* st = nullptr;
    must(sqlite3_prepare_v2(db, "SELECT v FROM kv WHERE k='lan_device_id'", -1, &st, nullptr) == SQLITE_OK, "prepare");
    must(sqlite3_step(st) == SQLITE_ROW, "step");
    benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (thread.joinable()) thread.request_stop(), thread.join();
    syncs += velto::bench::fdatasync_calls.load() - before;
  }
  state.counters["fdatasync"] = static_cast<double>(syncs) / static_cast<double>(state.iterations());
}

void BM_open_statement_close(benchmark::State& state) {
  open_statement_close(state, existing_store(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_open_statement_close)->ArgName("orders")->Arg(0)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_open_statement_close_catalog(benchmark::State& state) { open_statement_close(state, existing_store(kCatalog)); }
BENCHMARK(BM_open_statement_close_catalog)->Unit(benchmark::kMicrosecond);

// The same with the thread a start of the core keeps started and, at its end, stopped and joined:
// what of a start is the system's cost of starting and ending a thread.
void BM_open_statement_close_one_thread_catalog(benchmark::State& state) {
  open_statement_close(state, existing_store(kCatalog), true);
}
BENCHMARK(BM_open_statement_close_one_thread_catalog)->Unit(benchmark::kMicrosecond);

}  // namespace
