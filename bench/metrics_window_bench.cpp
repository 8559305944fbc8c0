// The sales metrics of a 7-day window on a ledger of 50,000 orders of one branch (100 days of 500
// orders, two payment legs and three item lines each; one order in 50 refunded, one in 97
// voided), beside the bare SQL sums over the same rows: the window's order count and totals, the
// payment legs summed by method, and the refunds; and those sums with the item lines summed by
// name in SQLite's own JSON functions. All run under the store lock, as the metrics do; the
// figures' run is the store lock's longest hold of a metrics call ("lock_ms_max").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/sqlite/transaction.h"
#include "base/time/clock.h"
#include "bench/bench_store.h"
#include "core/metrics/metrics_test_fixture.h"
#include "core/metrics/metrics_view.h"
#include "core/metrics/sales_figures.h"
#include "testing/manual_clock.h"

namespace {

using namespace velto;

constexpr int kDays = 100;
constexpr int kOrdersPerDay = 500;
constexpr const char* kFrom = "2024-04-01T21:00:00Z";  // the 7 Cairo days ending on 2024-04-09
constexpr const char* kTo = "2024-04-08T21:00:00Z";

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench setup failed: %s\n", what);
    std::abort();
  }
}

std::string stamp(int day, int i) {
  // Days from 2024-01-01, spread over the opening hours 08:00 to 23:59 UTC.
  const std::int64_t seconds = 1'704'067'200 + std::int64_t{day} * 86'400 + 8 * 3600 + (i * 115) % (16 * 3600);
  return DateTime{seconds, 0, 0}.to_rfc3339();
}

std::string raw_order(int n) {
  const std::string k = std::to_string(n);
  return R"({"id":"srv-)" + k + R"(","branch_id":"B1","till_id":"T1","teller_name":"Mona","order_number":)" + k +
         R"(,"status":"completed","order_type":"takeaway","subtotal":4500,"tax_amount":630,"total_amount":5130,)"
         R"("payment_method":"split","notes":null,"items":[)"
         R"({"item_name":"Latte","menu_item_id":"m1","quantity":2,"line_total":2400,"unit_price":1200},)"
         R"({"item_name":"Croissant","menu_item_id":"m)" + std::to_string(2 + n % 7) +
         R"(","quantity":1,"line_total":900,"unit_price":900},)"
         R"({"item_name":"Water","menu_item_id":"m9","quantity":3,"line_total":1830,"unit_price":610}]})";
}

std::shared_ptr<store::Store> seeded_store() {
  auto store = bench::open_bench_store(bench::bench_file("metrics.db"));
  auto locked = store->store_lock();
  auto& conn = locked.conn();
  auto tx = sqlite::Transaction::begin(conn).value();
  must(bool(metrics::test::put_till(conn, "T1", "B1")), "till");
  must(bool(conn.execute("INSERT INTO kv(k, v, updated_at) VALUES('branch_tz', 'Africa/Cairo', '')")), "zone");
  int n = 0;
  for (int day = 0; day < kDays; ++day) {
    for (int i = 0; i < kOrdersPerDay; ++i, ++n) {
      const std::string key = "o" + std::to_string(n);
      metrics::test::OrderRow o{.okey = key,
                                .server_id = "srv-" + std::to_string(n),
                                .status = n % 97 == 0 ? "voided" : "completed",
                                .total = 5130,
                                .created_at = stamp(day, i),
                                .raw = raw_order(n),
                                .legs = {{"cash", 2130}, {n % 3 == 0 ? "wallet" : "card", 3000}}};
      must(bool(metrics::test::put_order(conn, o)), "order");
      if (n % 50 == 0) {
        must(bool(metrics::test::put_refund(conn, {.rkey = "r" + std::to_string(n),
                                                   .order_id = "srv-" + std::to_string(n),
                                                   .amount = 900,
                                                   .issued_at = stamp(day, i + 1)})),
             "refund");
      }
    }
  }
  must(bool(tx.commit()), "commit");
  // Every benchmark reads the same file state: the seeding's log folded into the database.
  must(bool(conn.exec("PRAGMA wal_checkpoint(TRUNCATE)")), "checkpoint");
  return store;
}

store::Store& the_store() {
  static auto store = seeded_store();
  return *store;
}

DateTime at(const char* s) { return DateTime::parse_rfc3339(s).value(); }

void BM_MetricsFigures7Days(benchmark::State& state) {
  auto& store = the_store();
  const TimeZone cairo = *TimeZone::locate("Africa/Cairo");
  double longest_ms = 0;
  std::int64_t orders = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto locked = store.store_lock();
    auto f = metrics::compute_sales_figures(locked.conn(), "B1", cairo, at(kFrom), at(kTo));
    must(f.has_value(), "figures");
    orders = f->order_count;
    benchmark::DoNotOptimize(f);
    longest_ms = std::max(
        longest_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["orders"] = static_cast<double>(orders);
  state.counters["lock_ms_max"] = longest_ms;
}
BENCHMARK(BM_MetricsFigures7Days)->Unit(benchmark::kMillisecond);

// The whole local road: access, window, the held window, the figures, the view.
void BM_LocalPosMetrics7Days(benchmark::State& state) {
  auto& store = the_store();
  testing::ManualClock clock(at("2024-04-09T12:00:00Z"));
  session::SessionSlot session;
  session::SessionState s;
  s.snapshot.branch_id = "B1";
  s.authz = session::AuthzGrants{.capabilities = {"reports.pos_metrics"}};
  session.set(s);
  const metrics::MetricsSources sources{store, session, clock, "en"};
  for (auto _ : state) {
    auto v = metrics::local_pos_metrics(sources, {.preset = "custom", .custom_first = "2024-04-02",
                                                  .custom_last = "2024-04-08"});
    must(v.has_value(), "view");
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_LocalPosMetrics7Days)->Unit(benchmark::kMillisecond);

template <bool kWithItems>
void BM_BareSqlSums7Days(benchmark::State& state) {
  auto& store = the_store();
  const std::string from = at(kFrom).to_rfc3339(), to = at(kTo).to_rfc3339();
  for (auto _ : state) {
    auto locked = store.store_lock();
    auto& conn = locked.conn();
    auto snapshot = sqlite::Transaction::begin(conn, sqlite::Transaction::Kind::deferred);  // as the figures read
    must(snapshot.has_value(), "snapshot");
    auto orders = conn.query_all<std::string, std::int64_t, std::int64_t>(
        "SELECT status, COUNT(*), SUM(total_amount) FROM ledger_orders "
        "WHERE branch_id = ?1 AND created_at >= ?2 AND created_at < ?3 GROUP BY status",
        "B1", from, to);
    auto tenders = conn.query_all<std::string, std::int64_t, std::int64_t>(
        "SELECT p.method, SUM(p.amount), COUNT(DISTINCT p.okey) FROM ledger_orders o "
        "JOIN ledger_payments p ON p.okey = o.okey WHERE o.branch_id = ?1 AND o.created_at >= ?2 "
        "AND o.created_at < ?3 AND o.status NOT IN ('voided', 'refunded') GROUP BY p.method",
        "B1", from, to);
    auto refunds = conn.query_all<std::string, std::int64_t>(
        "SELECT order_id, SUM(amount) FROM ledger_refunds GROUP BY order_id");
    must(orders && tenders && refunds, "sums");
    benchmark::DoNotOptimize(orders);
    benchmark::DoNotOptimize(tenders);
    benchmark::DoNotOptimize(refunds);
    if constexpr (kWithItems) {
      auto items = conn.query_all<std::string, std::int64_t, std::int64_t>(
          "SELECT json_extract(j.value, '$.item_name'), SUM(json_extract(j.value, '$.quantity')), "
          "SUM(json_extract(j.value, '$.line_total')) FROM ledger_orders o, json_each(o.raw, '$.items') j "
          "WHERE o.branch_id = ?1 AND o.created_at >= ?2 AND o.created_at < ?3 "
          "AND o.status NOT IN ('voided', 'refunded') GROUP BY 1",
          "B1", from, to);
      must(items.has_value(), "items");
      benchmark::DoNotOptimize(items);
    }
  }
}
BENCHMARK_TEMPLATE(BM_BareSqlSums7Days, false)->Name("BM_BareSqlSums7Days")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_BareSqlSums7Days, true)->Name("BM_BareSqlSumsWithItems7Days")->Unit(benchmark::kMillisecond);

}  // namespace
