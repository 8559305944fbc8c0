// The till's order lists from the ledger, on ledgers keyed by random UUIDs (ledger_seed.h): the
// current till of 500 sales, 20 of them waiting in the outbox, in ledgers of 1,000 and 100,000
// sales.
// - till_orders_local: every order of the current till as a list row with its sync label, beside
//   the bare work: the same rows selected on the bare SQLite API and each `raw` parsed into a Value.
// - unsynced_local_orders: the orders whose create command is still open, beside the same 20 rows
//   selected and parsed.
// Neither list should grow with the ledger; each should cost at most twice its bare work.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>

#include "base/json/json.h"
#include "base/time/clock.h"
#include "bench/current_till_store.h"
#include "bench/ledger_seed.h"
#include "core/ledger_ops/order_summaries.h"
#include "core/schema/migrate.h"
#include "core/till/current_till.h"

namespace {

using velto::bench::LedgerShape;
using velto::bench::must;

LedgerShape shape_of(const benchmark::State& state) { return LedgerShape{static_cast<int>(state.range(0)), 500}; }

// The rows of `sql` (one bound text, or none) read on the bare API and each third column parsed.
std::size_t bare_rows(velto::store::Store& store, const char* sql, const std::string* bound) {
  auto locked = store.store_lock();
  sqlite3* db = locked.conn().raw();
  sqlite3_stmt* st = nullptr;
  must(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) == SQLITE_OK, sql);
  if (bound) sqlite3_bind_text(st, 1, bound->data(), static_cast<int>(bound->size()), SQLITE_STATIC);
  std::size_t rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    auto parsed = velto::json::parse(std::string_view(raw, static_cast<std::size_t>(sqlite3_column_bytes(st, 2))));
    must(parsed.has_value(), "parse");
    benchmark::DoNotOptimize(parsed);
    ++rows;
  }
  sqlite3_finalize(st);
  return rows;
}

void BM_till_orders_local(benchmark::State& state) {
  const LedgerShape shape = shape_of(state);
  velto::store::Store& store = velto::bench::store_with_current_till(shape);
  for (auto _ : state) {
    auto rows = velto::ledger_ops::till_orders_local(store, [](std::string_view) {});
    must(rows && rows->size() == static_cast<std::size_t>(shape.till_sales), "till orders");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_till_orders_local)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_bare_till_orders(benchmark::State& state) {
  const LedgerShape shape = shape_of(state);
  velto::store::Store& store = velto::bench::store_with_current_till(shape);
  const std::string till = velto::bench::current_till(shape);
  for (auto _ : state) {
    must(bare_rows(store, "SELECT okey, server_id, raw FROM ledger_orders WHERE till_id=?1", &till) ==
             static_cast<std::size_t>(shape.till_sales),
         "bare till orders");
  }
}
BENCHMARK(BM_bare_till_orders)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_unsynced_local_orders(benchmark::State& state) {
  velto::store::Store& store = velto::bench::store_with_current_till(shape_of(state));
  for (auto _ : state) {
    auto rows = velto::ledger_ops::unsynced_local_orders(store);
    must(rows && rows->size() == 20, "unsynced orders");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_unsynced_local_orders)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_bare_unsynced_orders(benchmark::State& state) {
  velto::store::Store& store = velto::bench::store_with_current_till(shape_of(state));
  for (auto _ : state) {
    must(bare_rows(store,
                   "SELECT o.okey, o.server_id, o.raw FROM outbox x JOIN ledger_orders o ON o.okey=x.entity_id "
                   "WHERE x.status='pending' AND x.entity_type='order' AND x.op_type='create_order'",
                   nullptr) == 20,
         "bare unsynced");
  }
}
BENCHMARK(BM_bare_unsynced_orders)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
