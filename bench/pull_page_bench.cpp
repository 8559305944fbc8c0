// What the pull does around each page it applies, on a store whose outbox holds 1,000 and 100,000
// items of which 50 are open (the rest acknowledged history): the open-entity set, then the page
// transaction with an empty page (lock, deferred transaction, commit, publish). The open items are
// the same 50 in both stores, so a pass that indexes bound costs the same on both sizes.
// Baseline: the bare deferred transaction on the same store. Goal: flat, the 100,000 store within
// 1.5x of the 1,000 one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "base/sqlite/transaction.h"
#include "base/time/clock.h"
#include "core/schema/migrate.h"
#include "core/store/outbox.h"
#include "core/sync/pull_page.h"
#include "testing/temp_dir.h"

namespace {

constexpr int kOpen = 50;

std::shared_ptr<velto::store::Store> seed(int items) {
  static velto::testing::TempDir dir;
  auto store = velto::schema::open_store(dir.file("pull-" + std::to_string(items) + ".db"), velto::SystemClock::instance());
  if (!store) {
    std::fprintf(stderr, "seed: %s\n", store.error().display().c_str());
    std::abort();
  }
  auto locked = (*store)->store_lock();
  auto& conn = locked.conn();
  auto tx = velto::sqlite::Transaction::begin(conn).value();
  for (int i = 0; i < items; ++i) {
    const bool open = i >= items - kOpen;
    velto::store::NewOutboxEntry e;
    e.id = "cmd-" + std::to_string(i);
    e.op_type = i % 4 == 0 ? "open_ticket" : "create_order";
    e.idempotency_key = e.id;
    e.payload = R"({"request":{}})";
    e.event_at = "2024-07-15T09:00:00+00:00";
    e.till_id = "T" + std::to_string(i / 500);
    e.entity_type = i % 4 == 0 ? "open_ticket" : "order";
    e.entity_id = e.id;
    auto seq = velto::store::outbox_insert(conn, e, "2024-07-15T09:00:00+00:00");
    if (!seq) std::abort();
    if (!open && !velto::store::outbox_mark_acked(conn, *seq, "srv-" + std::to_string(i), 1'721'034'000'000)) {
      std::abort();
    }
  }
  if (!tx.commit()) std::abort();
  return std::move(*store);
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
