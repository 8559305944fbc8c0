// What the pull does around each page it applies, on a store whose outbox holds 1,000 and 100,000
// items of which 50 are open (the rest acknowledged history): the open-entity set, then the page
// transaction with an empty page (lock, deferred transaction, commit, publish). The open items are
// the same 50 in both stores, so a pass that indexes bound costs the same on both sizes.
// Baseline: the bare deferred transaction on the same store. Goal: flat, the 100,000 store within
// 1.5x of the 1,000 one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>

#include "bench/bench_store.h"
#include "base/sqlite/transaction.h"
#include "core/store/outbox.h"
#include "core/sync/pull_page.h"

namespace {

constexpr int kOpen = 50;

std::shared_ptr<velto::store::Store> seed(int items) {
  auto store = velto::bench::open_bench_store(velto::bench::bench_file("pull-" + std::to_string(items) + ".db"));
  velto::bench::seed_outbox(*store, items, kOpen, 1'721'034'000'000, [](int i, bool, velto::store::NewOutboxEntry& e) {
    e.op_type = i % 4 == 0 ? "open_ticket" : "create_order";
    e.payload = R"({"request":{}})";
    e.till_id = "T" + std::to_string(i / 500);
    e.entity_type = i % 4 == 0 ? "open_ticket" : "order";
  });
  return store;
}

velto::store::Store& seeded(int items) {
  static std::map<int, std::shared_ptr<velto::store::Store>> stores;
  auto it = stores.find(items);
  if (it == stores.end()) it = stores.emplace(items, seed(items)).first;
  return *it->second;
}

void BM_open_entities_and_empty_page(benchmark::State& state) {
  auto& store = seeded(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto held = velto::sync::open_outbox_entities(store);
    if (!held || held->size() != kOpen) std::abort();
    auto n = velto::sync::apply_pull_page_tx(
        store, [&](const velto::store::StoreLock&, std::int64_t, std::vector<std::string>&) -> velto::Result<std::uint32_t> {
          return static_cast<std::uint32_t>(held->contains("order", "cmd-0"));
        });
    if (!n) std::abort();
    benchmark::DoNotOptimize(*n);
  }
}

// Baseline: the bare deferred transaction, begun and committed under the lock.
void BM_bare_transaction(benchmark::State& state) {
  auto& store = seeded(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto locked = store.store_lock();
    auto tx = velto::sqlite::Transaction::begin(locked.conn(), velto::sqlite::Transaction::Kind::deferred);
    if (!tx || !tx->commit()) std::abort();
  }
}

void BM_open_entities_only(benchmark::State& state) {
  auto& store = seeded(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto held = velto::sync::open_outbox_entities(store);
    if (!held || held->size() != kOpen) std::abort();
  }
}
BENCHMARK(BM_open_entities_only)->ArgName("items")->Arg(1'000)->Arg(100'000);
BENCHMARK(BM_open_entities_and_empty_page)->ArgName("items")->Arg(1'000)->Arg(100'000);
BENCHMARK(BM_bare_transaction)->ArgName("items")->Arg(1'000)->Arg(100'000);

}  // namespace
