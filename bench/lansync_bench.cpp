// The LAN sync protocol's hot paths beside their bare SQL: serving one rows page of the catch-up
// from ledgers of 1,000 and 100,000 orders (goal: flat, at most 2x the bare indexed select of the
// same 200 rows), and the digest of a 20,000-row peer message log (goal: at most 1.5x a bare scan
// that folds the same hashes).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <limits>

#include "bench/bench_store.h"
#include "bench/ledger_seed.h"
#include "core/lansync/catchup.h"
#include "core/lansync/lan_log.h"

namespace velto::bench {
namespace {

constexpr std::string_view kPos = "CASE WHEN srv_seq > 0 THEN srv_seq ELSE peer_seq END";

struct PageStore {
  std::shared_ptr<store::Store> store;
  std::int64_t since = 0;
};

PageStore page_store(int orders) {
  PageStore s;
  s.store = open_bench_store(ledger_store(LedgerShape{.orders = orders}));
  auto locked = s.store->store_lock();
  must(locked.conn()
           .execute("INSERT INTO kv(k, v, updated_at) VALUES('sync:next:B1', '9000000000000', 'x') "
                    "ON CONFLICT(k) DO UPDATE SET v=excluded.v")
           .has_value(),
       "cursor");
  // The page starts in the middle of the ledger.
  auto mid = locked.conn().query_one<std::int64_t>(
      "SELECT " + std::string(kPos) + " FROM ledger_orders ORDER BY 1 LIMIT 1 OFFSET ?1", orders / 2);
  must(mid.has_value(), "middle");
  s.since = *mid;
  return s;
}

void BM_ServeRowsPage(benchmark::State& state) {
  PageStore s = page_store(static_cast<int>(state.range(0)));
  std::size_t rows = 0;
  for (auto _ : state) {
    auto locked = s.store->store_lock();
    auto page = lansync::serve_rows_page(locked.conn(), "B1",
                                         lansync::RowsWant{0, s.since, std::numeric_limits<std::int64_t>::max()});
    if (!page || !*page) state.SkipWithError("no page");
    rows = (*page)->rows.size();
    benchmark::DoNotOptimize(page);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ServeRowsPage)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_BareIndexedSelectOf200Orders(benchmark::State& state) {
  PageStore s = page_store(static_cast<int>(state.range(0)));
  const std::string sql = "SELECT " + std::string(kPos) + ", okey, COALESCE(srv_raw, raw) FROM ledger_orders WHERE " +
                          std::string(kPos) + " > ?1 ORDER BY 1 LIMIT 200";
  for (auto _ : state) {
    auto locked = s.store->store_lock();
    auto rows = locked.conn().query_all<std::int64_t, std::string, std::string>(sql, s.since);
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_BareIndexedSelectOf200Orders)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// 20,000 log rows of one branch, one in ten a line toggle with its tap time.
std::shared_ptr<store::Store> log_store() {
  static std::shared_ptr<store::Store> store = [] {
    auto s = open_bench_store(bench_file("lan_log.db"));
    auto locked = s->store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn()).value();
    for (int i = 0; i < 20'000; ++i) {
      lansync::LogEntry e;
      e.key = (i % 10 == 0 ? "kline:" : "create_order:") + Uuid::v4().to_string();
      e.topic = "orders";
      e.event_type = "order.created";
      e.data = "{}";
      e.origin = "dev-a";
      e.sent_at_ms = 1'700'000'000'000 + i;
      must(lansync::lan_log_record(locked.conn(), "B1", e, e.sent_at_ms).has_value(), "log row");
    }
    must(tx.commit().has_value(), "commit");
    return s;
  }();
  return store;
}

void BM_DigestOf20000Rows(benchmark::State& state) {
  auto store = log_store();
  for (auto _ : state) {
    auto locked = store->store_lock();
    auto d = lansync::lan_log_digest(locked.conn(), "B1");
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_DigestOf20000Rows)->Unit(benchmark::kMicrosecond);

void BM_BareScanFoldingTheHashes(benchmark::State& state) {
  auto store = log_store();
  for (auto _ : state) {
    auto locked = store->store_lock();
    std::array<std::uint64_t, 32> acc{};
    auto st = locked.conn().prepare_cached("SELECT hash, ver FROM lan_log WHERE branch_id=?1").value();
    must(st.bind_all(std::string_view("B1")).has_value(), "bind");
    while (st.step().value() == sqlite::Step::row) {
      auto [hash, ver] = st.row<std::int64_t, std::int64_t>().value();
      acc[static_cast<std::size_t>(hash & 31)] ^= static_cast<std::uint64_t>(hash + ver);
    }
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(BM_BareScanFoldingTheHashes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velto::bench
