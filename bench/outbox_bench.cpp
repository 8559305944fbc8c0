// The drain's two per-pass reads, the due items of the signed-in teller and the per-till gate,
// on an outbox of 1,000 and of 100,000 items of which all but 20 are acknowledged. The open
// items are the same 20 in every store, so a read that the indexes bound costs the same on both
// sizes. Two layouts of the acknowledged history: spread over tills of 500 items each (a normal
// day's till), or all in the one till the gate asks about (the worst case for the gate).
// Baselines: reading the same 20 rows, and counting the same 19 rows, by primary key. The gate
// is also measured in the OR form of its statement, which is not bound by the index.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>

#include "bench/bench_store.h"
#include "base/sqlite/transaction.h"
#include "core/store/outbox_queries.h"

namespace {

constexpr int kOpen = 20;
constexpr std::int64_t kNow = 1'721'034'000'000;

enum Layout { spread = 0, one_till = 1 };

struct Seeded {
  std::shared_ptr<velto::store::Store> store;
  velto::store::OutboxEntry last_open;  // the till's last pending item: 19 earlier ones hold it back
  std::int64_t first_open_seq = 0;
};

Seeded seed(int items, Layout layout) {
  auto store = velto::bench::open_bench_store(
      velto::bench::bench_file("outbox-" + std::to_string(items) + "-" + std::to_string(layout) + ".db"));
  velto::bench::seed_outbox(*store, items, kOpen, kNow - 1000, [&](int i, bool open, velto::store::NewOutboxEntry& e) {
    e.op_type = i % 500 == 0 ? "open_till" : "create_order";
    e.payload = R"({"idempotency_key":")" + e.id + R"(","items":[],"total_amount":1500})";
    // The open items are all due for teller U1 (theirs or nobody's); the history has other tellers too.
    e.user_id = i % 3 == 0 ? std::optional<std::string>() : std::optional<std::string>("U" + std::to_string(open ? 1 : i % 4));
    e.till_id = open || layout == one_till ? std::string("LIVE") : "T" + std::to_string(i / 500);
    e.device_id = "D1";
    e.entity_type = "order";
  });
  Seeded s;
  s.store = std::move(store);
  auto open = velto::store::outbox_list_open(*s.store).value();
  if (open.size() != kOpen) std::abort();
  s.first_open_seq = open.front().seq;
  s.last_open = open.back();
  return s;
}

Seeded& seeded(int items, Layout layout) {
  static std::map<std::pair<int, int>, Seeded> stores;
  auto key = std::make_pair(items, static_cast<int>(layout));
  auto it = stores.find(key);
  if (it == stores.end()) it = stores.emplace(key, seed(items, layout)).first;
  return it->second;
}

void BM_due_for_user(benchmark::State& state) {
  auto& s = seeded(static_cast<int>(state.range(0)), static_cast<Layout>(state.range(1)));
  const std::optional<std::string> teller = "U1";
  for (auto _ : state) {
    auto due = velto::store::outbox_due_for_user(*s.store, kNow, teller);
    if (!due) std::abort();
    benchmark::DoNotOptimize(due->size());
  }
}

// Baseline: the 20 open rows read by primary key.
void BM_read_open_rows_by_key(benchmark::State& state) {
  auto& s = seeded(static_cast<int>(state.range(0)), static_cast<Layout>(state.range(1)));
  const std::string sql =
      "SELECT " + std::string(velto::store::OUTBOX_COLS) + " FROM outbox WHERE seq>=?1 ORDER BY seq";
  for (auto _ : state) {
    auto locked = s.store->store_lock();
    auto st = locked.conn().prepare_cached(sql).value();
    if (!st.bind(1, s.first_open_seq)) std::abort();
    int n = 0;
    while (auto row = velto::store::read_outbox_row(st).value()) n += row.has_value();
    benchmark::DoNotOptimize(n);
  }
}

void BM_till_gate(benchmark::State& state) {
  auto& s = seeded(static_cast<int>(state.range(0)), static_cast<Layout>(state.range(1)));
  for (auto _ : state) {
    auto blocked = velto::store::outbox_till_blockers_before(*s.store, s.last_open);
    if (!blocked || !*blocked) std::abort();
    benchmark::DoNotOptimize(*blocked);
  }
}

// For comparison: the gate's count written with the statuses under an OR, its first form.
// SQLite then searches outbox_till_seq on till_id alone and walks the till's whole history.
void BM_till_gate_or_form(benchmark::State& state) {
  auto& s = seeded(static_cast<int>(state.range(0)), static_cast<Layout>(state.range(1)));
  for (auto _ : state) {
    auto locked = s.store->store_lock();
    auto n = locked.conn().query_one<std::int64_t>(
        "SELECT COUNT(*) FROM outbox WHERE till_id=?1 AND seq < ?2 AND ( status IN ('pending','inflight') "
        "OR (status='dead' AND op_type IN ('open_till','open_shift')) )",
        *s.last_open.till_id, s.last_open.seq);
    if (!n || *n != kOpen - 1) std::abort();
    benchmark::DoNotOptimize(*n);
  }
}

// Baseline: counting the 19 earlier open rows by primary key.
void BM_count_open_rows_by_key(benchmark::State& state) {
  auto& s = seeded(static_cast<int>(state.range(0)), static_cast<Layout>(state.range(1)));
  for (auto _ : state) {
    auto locked = s.store->store_lock();
    auto n = locked.conn().query_one<std::int64_t>("SELECT COUNT(*) FROM outbox WHERE seq>=?1 AND seq<?2",
                                                   s.first_open_seq, s.last_open.seq);
    if (!n || *n != kOpen - 1) std::abort();
    benchmark::DoNotOptimize(*n);
  }
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"items", "one_till"});
  for (int layout : {spread, one_till}) {
    for (int items : {1'000, 100'000}) b->Args({items, layout});
  }
}

BENCHMARK(BM_due_for_user)->Apply(sizes);
BENCHMARK(BM_read_open_rows_by_key)->Apply(sizes);
BENCHMARK(BM_till_gate)->Apply(sizes);
BENCHMARK(BM_till_gate_or_form)->Apply(sizes);
BENCHMARK(BM_count_open_rows_by_key)->Apply(sizes);

}  // namespace
