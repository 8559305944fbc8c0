// Start-up of the core on a store that holds 100,000 ledger orders, beside the least any start
// must do: open the SQLite file and read its schema version. Start-up should not grow with the
// ledger: nothing in core_new may scan the ledger tables.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <string>

#include "bench/bench_store.h"
#include "base/sqlite/transaction.h"
#include "core/core.h"

namespace {

constexpr int kOrders = 100'000;

// One store file per ledger size, seeded once per run.
std::string seed_store(int orders) {
  const std::string p = velto::bench::bench_file("velto-" + std::to_string(orders) + ".db");
  {
    auto store = velto::bench::open_bench_store(p);
    auto locked = store->store_lock();
    auto& conn = locked.conn();
    auto tx = velto::sqlite::Transaction::begin(conn).value();
    for (int i = 0; i < orders; ++i) {
      const std::string key = "order-" + std::to_string(i);
      const std::string till = "till-" + std::to_string(i / 200);
      auto r = conn.execute(
          "INSERT INTO ledger_orders(okey, server_id, order_ref, branch_id, till_id, status, payment_method, "
          "total_amount, created_at, order_number, device_code, raw, origin, local_updated_at) "
          "VALUES(?1, ?2, ?3, 'B1', ?4, 'completed', 'cash', ?5, '2024-07-15T09:00:00+00:00', ?6, 'A1F', ?7, "
          "'server', 0)",
          key, "srv-" + std::to_string(i), "REF-" + std::to_string(i), till, 1000 + i % 5000, i % 500,
          R"({"id":")" + key + R"(","items":[],"status":"completed","total_amount":1500})");
      auto p = conn.execute("INSERT INTO ledger_payments(okey, idx, method, amount, is_cash) VALUES(?1, 0, 'cash', 1500, 1)",
                            key);
      if (!r || !p) std::abort();
    }
    if (!tx.commit()) std::abort();
    return p;
  }
}

const std::string& seeded_store(int orders) {
  static std::map<int, std::string> paths;
  auto it = paths.find(orders);
  if (it == paths.end()) it = paths.emplace(orders, seed_store(orders)).first;
  return it->second;
}

// core_new alone; closing the core (the last connection checkpoints the WAL) is not timed.
void BM_CoreNew(benchmark::State& state) {
  const std::string& path = seeded_store(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto core = velto::core_new(velto::VeltoConfig{"https://api.example.invalid", "prod", path, "en", "1.0.0"});
    if (!core) {
      state.SkipWithError(core.error().display().c_str());
      return;
    }
    benchmark::DoNotOptimize(core->get());
    state.PauseTiming();
    core->reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CoreNew)->Arg(0)->Arg(kOrders)->Unit(benchmark::kMicrosecond);

void BM_BareOpenAndUserVersion(benchmark::State& state) {
  const std::string& path = seeded_store(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
    if (sqlite3_step(st) != SQLITE_ROW) std::abort();
    benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_BareOpenAndUserVersion)->Arg(0)->Arg(kOrders)->Unit(benchmark::kMicrosecond);

}  // namespace
