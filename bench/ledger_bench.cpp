// The ledger's hot paths on a real store file, each beside the bare SQLite work that stores the
// same rows, on ledgers of 1,000, 100,000 and 1,000,000 sales keyed by random UUIDs
// (ledger_seed.h), as a terminal's keys are:
// - ledger_upsert of a local sale with three payment legs (key resolution, the row, its legs), one
//   transaction per sale, beside one transaction of the four bare INSERTs; and the same 100 sales
//   to a transaction;
// - a feed page of 500 new order rows applied as the pull applies them (sequence guard, outbox
//   check, resolution, the row, two legs each), beside the 1,500 bare INSERTs in one transaction;
// - one retention pass over a ledger of 50,000 orders in 400 closed tills, when nothing is due and
//   when one old till of 125 orders goes. The pass holds the store lock for all of its work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "base/time/clock.h"
#include "base/uuid.h"
#include "bench/bench_store.h"
#include "bench/ledger_seed.h"
#include "bench/lock_probe.h"
#include "core/ledger/apply.h"
#include "core/ledger/retention.h"
#include "core/ledger/writer.h"
#include "core/store/kv.h"

namespace {

using velto::bench::must;
using velto::ledger::LedgerConn;
using velto::ledger::LedgerWriteOrigin;

// The kept ledger of `orders` sales, opened once per run.
velto::store::Store& ledger_of(std::int64_t orders) {
  static std::map<std::int64_t, std::shared_ptr<velto::store::Store>> open;
  auto& s = open[orders];
  if (!s) s = velto::bench::open_bench_store(velto::bench::ledger_store({static_cast<int>(orders), 500}));
  return *s;
}

// Takes out what a run added, so the next run sees the same ledger.
void remove_added_rows(velto::store::Store& store) {
  auto locked = store.store_lock();
  velto::bench::remove_bench_rows(locked.conn());
}

velto::json::Value sale(const std::string& key, int legs) {
  std::string text = R"({"idempotency_key":")" + key + R"(","id":")" + key + R"(","branch_id":")" +
                     velto::bench::kBenchBranch +
                     R"(","till_id":"T1","teller_id":"U1","teller_name":"Mona","status":"completed",
      "order_type":"takeaway","order_number":41,"device_code":"A3F","display_number":"A3F-41","order_ref":"R-)" + key +
                     R"(","subtotal":4500,"tax_amount":630,"total_amount":5130,"tip_amount":0,"tip_is_cash":null,
      "payment_method":"split","created_at":"2024-07-15T12:00:00+03:00","items":[],"local_items":[{"menu_item_id":"m1","quantity":2}],
      "payment_legs":[)";
  for (int i = 0; i < legs; ++i) {
    if (i) text += ",";
    text += R"({"method":")" + std::string(i == 0 ? "cash" : "card") + R"(","amount":)" + std::to_string(5130 / legs) +
            R"(,"is_cash":)" + (i == 0 ? "true" : "false") + "}";
  }
  text += "]}";
  auto v = velto::json::parse(text);
  must(v.has_value(), "sale json");
  return std::move(*v);
}

constexpr const char* kBareOrder =
    "INSERT INTO ledger_orders(okey, server_id, order_ref, branch_id, till_id, status, payment_method, total_amount,"
    " tip_amount, tip_is_cash, tip_payment_method, created_at, raw, srv_raw, srv_seq, origin, acked, local_updated_at,"
    " order_number, device_code) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20)";
constexpr const char* kBareLeg = "INSERT INTO ledger_payments(okey, idx, method, amount, is_cash) VALUES(?1,?2,?3,?4,?5)";

// The same row and legs the writer stores for `record`, with its text already made.
void bare_insert(velto::sqlite::Connection& conn, const std::string& key, const std::string& raw, int legs,
                 std::int64_t srv_seq) {
  auto r = conn.execute(kBareOrder, key, std::optional<std::string>(), "R-" + key, velto::bench::kBenchBranch, "T1",
                        "completed", "split", std::int64_t{5130}, std::int64_t{0}, std::nullopt, std::nullopt,
                        "2024-07-15T12:00:00+03:00", raw, std::nullopt, srv_seq, "local", std::int64_t{0},
                        std::int64_t{1721034000000}, std::int64_t{41}, "A3F");
  if (!r) std::fprintf(stderr, "%s\n", r.error().message.c_str());
  must(r.has_value(), "bare order");
  for (int i = 0; i < legs; ++i) {
    must(conn.execute(kBareLeg, key, std::int64_t{i}, i == 0 ? "cash" : "card", std::int64_t{5130 / legs}, i == 0)
             .has_value(),
         "bare leg");
  }
}

std::string new_key() { return velto::Uuid::v4().to_string(); }

// Sets a record's keys to a fresh UUID, as a new sale has.
void rekey(velto::json::Value& record, const std::string& key) {
  record.set("idempotency_key", velto::json::Value(key));
  record.set("id", velto::json::Value(key));
  record.set("order_ref", velto::json::Value("R-" + key));
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("orders");
  for (int orders : {1'000, 100'000, 1'000'000}) b->Arg(orders);
}

// --- one sale, three legs ---

void BM_ledger_upsert_order(benchmark::State& state) {
  auto& store = ledger_of(state.range(0));
  velto::json::Value record = sale("K", 3);
  std::vector<std::string> keys(1024);
  std::size_t next = keys.size();
  for (auto _ : state) {
    if (next == keys.size()) {  // keys made ahead, untimed: the bare arm makes none either
      state.PauseTiming();
      for (auto& k : keys) k = new_key();
      next = 0;
      state.ResumeTiming();
    }
    const std::string& key = keys[next++];
    rekey(record, key);
    auto locked = store.store_lock();
    auto tx = velto::sqlite::Transaction::begin(locked.conn()).value();
    auto r = velto::ledger::ledger_upsert(velto::ledger::ledger_conn(locked), "order", key, record,
                                          LedgerWriteOrigin::Local());
    must(r.has_value(), "upsert");
    must(tx.commit().has_value(), "commit");
  }
  state.SetItemsProcessed(state.iterations());
  remove_added_rows(store);
}
BENCHMARK(BM_ledger_upsert_order)->Apply(sizes);

void BM_bare_insert_order(benchmark::State& state) {
  auto& store = ledger_of(state.range(0));
  const std::string raw = velto::json::to_string(sale("K", 3));
  std::vector<std::string> keys(1024);
  std::size_t next = keys.size();
  for (auto _ : state) {
    if (next == keys.size()) {
      state.PauseTiming();
      for (auto& k : keys) k = new_key();
      next = 0;
      state.ResumeTiming();
    }
    auto locked = store.store_lock();
    auto tx = velto::sqlite::Transaction::begin(locked.conn()).value();
    bare_insert(locked.conn(), keys[next++], raw, 3, 0);
    must(tx.commit().has_value(), "commit");
  }
  state.SetItemsProcessed(state.iterations());
  remove_added_rows(store);
}
BENCHMARK(BM_bare_insert_order)->Apply(sizes);

// The same, 100 sales to a transaction: the row work alone, without a commit for each sale.
constexpr int kBatch = 100;

void BM_ledger_upsert_order_x100(benchmark::State& state) {
  auto& store = ledger_of(state.range(0));
  velto::json::Value record = sale("K", 3);
  std::vector<std::string> keys(kBatch);
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& k : keys) k = new_key();
    state.ResumeTiming();
    auto locked = store.store_lock();
    auto tx = velto::sqlite::Transaction::begin(locked.conn()).value();
    for (const std::string& key : keys) {
      rekey(record, key);
      auto r = velto::ledger::ledger_upsert(velto::ledger::ledger_conn(locked), "order", key, record,
                                            LedgerWriteOrigin::Local());
      must(r.has_value(), "upsert");
    }
    must(tx.commit().has_value(), "commit");
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  remove_added_rows(store);
}
BENCHMARK(BM_ledger_upsert_order_x100)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_bare_insert_order_x100(benchmark::State& state) {
  auto& store = ledger_of(state.range(0));
  const std::string raw = velto::json::to_string(sale("K", 3));
  std::vector<std::string> keys(kBatch);
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& k : keys) k = new_key();
    state.ResumeTiming();
    auto locked = store.store_lock();
    auto tx = velto::sqlite::Transaction::begin(locked.conn()).value();
    for (const std::string& key : keys) bare_insert(locked.conn(), key, raw, 3, 0);
    must(tx.commit().has_value(), "commit");
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  remove_added_rows(store);
}
BENCHMARK(BM_bare_insert_order_x100)->Apply(sizes)->Unit(benchmark::kMillisecond);

// --- a feed page of 500 order rows ---

constexpr int kPage = 500;

// The feed positions of the pages: above every seeded row's, new for every page of the process.
std::int64_t next_feed_seq() {
  static std::int64_t seq = 1'000'000'000;
  return seq++;
}

void BM_feed_page_500_orders(benchmark::State& state) {
  auto& store = ledger_of(state.range(0));
  std::vector<velto::json::Value> rows(kPage, sale("K", 2));
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& row : rows) {
      const std::string key = new_key();
      rekey(row, key);
      row.set("id", velto::json::Value(new_key()));  // the server's id
      row.set("seq", velto::json::Value(next_feed_seq()));
    }
    state.ResumeTiming();
    auto locked = store.store_lock();
    auto tx = velto::sqlite::Transaction::begin(locked.conn()).value();
    velto::ledger::FeedApplyContext ctx;
    ctx.now = velto::SystemClock::instance().now_unix_millis();
    velto::ledger::SeenKeys seen;
    std::uint32_t applied = 0;
    velto::ledger::FeedPullState pull{"order", seen, velto::ledger::ledger_conn(locked), ctx, applied, {}};
    for (const auto& row : rows) must(velto::ledger::apply_feed_row_counted(pull, row).has_value(), "feed row");
    must(applied == kPage, "applied");
    must(tx.commit().has_value(), "commit");
  }
  state.SetItemsProcessed(state.iterations() * kPage);
  remove_added_rows(store);
}
BENCHMARK(BM_feed_page_500_orders)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_bare_insert_500_orders(benchmark::State& state) {
  auto& store = ledger_of(state.range(0));
  const std::string raw = velto::json::to_string(sale("K", 2));
  std::vector<std::string> keys(kPage);
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& k : keys) k = new_key();
    state.ResumeTiming();
    auto locked = store.store_lock();
    auto tx = velto::sqlite::Transaction::begin(locked.conn()).value();
    for (const std::string& key : keys) bare_insert(locked.conn(), key, raw, 2, next_feed_seq());
    must(tx.commit().has_value(), "commit");
  }
  state.SetItemsProcessed(state.iterations() * kPage);
  remove_added_rows(store);
}
BENCHMARK(BM_bare_insert_500_orders)->Apply(sizes)->Unit(benchmark::kMillisecond);

// --- retention over 50,000 orders ---

constexpr int kTills = 400;
constexpr int kOrdersPerTill = 125;

// One closed till with its orders (two legs each) and two cash movements, as server rows; the
// orders' keys.
std::vector<std::string> seed_till(velto::sqlite::Connection& conn, const std::string& till,
                                   const std::string& closed_at) {
  must(conn.execute("INSERT INTO ledger_tills(id, branch_id, teller_id, status, opening_cash, opened_at, closed_at, raw,"
                    " srv_seq, origin, local_updated_at) VALUES(?1,'B1','U1','closed',0,?2,?2,'{}',1,'server',0)",
                    till, closed_at)
           .has_value(),
       "till");
  std::vector<std::string> keys;
  for (int o = 0; o < kOrdersPerTill; ++o) {
    const std::string key = new_key();
    keys.push_back(key);
    must(conn.execute("INSERT INTO ledger_orders(okey, server_id, branch_id, till_id, status, payment_method, total_amount,"
                      " created_at, raw, srv_seq, origin, local_updated_at) VALUES(?1,?2,'B1',?3,'completed','cash',1500,"
                      "?4,'{\"status\":\"completed\"}',1,'server',0)",
                      key, new_key(), till, closed_at)
             .has_value(),
         "order");
    for (int l = 0; l < 2; ++l) {
      must(conn.execute(kBareLeg, key, std::int64_t{l}, l ? "card" : "cash", std::int64_t{750}, l == 0).has_value(), "leg");
    }
  }
  for (int c = 0; c < 2; ++c) {
    must(conn.execute("INSERT INTO ledger_cash(ckey, till_id, amount, kind, created_at, raw, srv_seq, origin, local_updated_at)"
                      " VALUES(?1,?2,500,'pay_in',?3,'{}',1,'server',0)",
                      till + "-c" + std::to_string(c), till, closed_at)
             .has_value(),
         "cash");
  }
  return keys;
}

std::string stamp_days_ago(double days) {
  const auto now = velto::SystemClock::instance().now_unix_millis();
  return velto::DateTime::from_unix_millis(now - static_cast<std::int64_t>(days * 86'400'000)).to_rfc3339();
}

std::shared_ptr<velto::store::Store>& retention_store() {
  static std::shared_ptr<velto::store::Store> store = [] {
    auto s = velto::bench::open_bench_store(velto::bench::bench_file("retention.db"));
    {
      auto locked = s->store_lock();
      auto& conn = locked.conn();
      auto tx = velto::sqlite::Transaction::begin(conn).value();
      std::vector<std::string> today;
      for (int t = 0; t < kTills; ++t) {
        auto keys = seed_till(conn, "T" + std::to_string(t), stamp_days_ago(0.05 * (t + 1)));
        if (t == 0) today = std::move(keys);
      }
      const auto now = velto::SystemClock::instance().now_unix_millis();
      for (int i = 0; i < 2000; ++i) {
        must(conn.execute("INSERT INTO order_details(order_id, raw, fetched_at) VALUES(?1, '{}', ?2)", "d" + std::to_string(i),
                          now - i)
                 .has_value(),
             "detail");
      }
      for (int i = 0; i < kTills; ++i) {
        must(conn.execute("INSERT INTO till_reports(till_id, raw, fetched_at) VALUES(?1, '{}', ?2)", "T" + std::to_string(i), now - i)
                 .has_value(),
             "report");
      }
      // Open outbox work of today's tills, as a terminal has while it sells.
      for (int i = 0; i < 20; ++i) {
        must(conn.execute("INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, till_id,"
                          " entity_type, entity_id) VALUES(?1,'create_order',?1,'{}','x','x','T0','order',?2)",
                          "cmd-" + std::to_string(i), today[static_cast<std::size_t>(i)])
                 .has_value(),
             "outbox");
      }
      must(velto::store::kv_set_on(conn, "store:auto_vacuum_migrated", "1", "x").has_value(), "marker");
      must(tx.commit().has_value(), "commit");
    }
    return s;
  }();
  return store;
}

void BM_retention_50000_orders_nothing_due(benchmark::State& state) {
  auto& store = retention_store();
  velto::bench::LockProbe probe(*store);
  double pass_max = 0;  // the pass's own longest run: every hold of the lock lies inside it
  for (auto _ : state) {
    probe.armed = true;
    const auto t0 = std::chrono::steady_clock::now();
    auto r = velto::ledger::ledger_prune_retention(*store);
    pass_max = std::max(pass_max, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    probe.armed = false;
    must(r.has_value() && *r == 0, "nothing due");
    // Passes come one per drain, not back to back: leave the probe room to take the lock.
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    state.ResumeTiming();
  }
  state.counters["lock_wait_max_ms"] = probe.stop();
  state.counters["pass_max_ms"] = pass_max;
}
BENCHMARK(BM_retention_50000_orders_nothing_due)->Unit(benchmark::kMillisecond);

void BM_retention_50000_orders_one_old_till(benchmark::State& state) {
  auto& store = retention_store();
  static int n = 0;
  velto::bench::LockProbe probe(*store);
  double pass_max = 0;  // the pass's own longest run: every hold of the lock lies inside it
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto locked = store->store_lock();
      auto tx = velto::sqlite::Transaction::begin(locked.conn()).value();
      (void)seed_till(locked.conn(), "OLD" + std::to_string(n++), stamp_days_ago(31));
      must(tx.commit().has_value(), "commit");
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    state.ResumeTiming();
    probe.armed = true;
    const auto t0 = std::chrono::steady_clock::now();
    auto r = velto::ledger::ledger_prune_retention(*store);
    pass_max = std::max(pass_max, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    probe.armed = false;
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    state.ResumeTiming();
    must(r.has_value() && *r == kOrdersPerTill + 3, "one till");
  }
  state.counters["lock_wait_max_ms"] = probe.stop();
  state.counters["pass_max_ms"] = pass_max;
}
BENCHMARK(BM_retention_50000_orders_one_old_till)->Unit(benchmark::kMillisecond);

}  // namespace
