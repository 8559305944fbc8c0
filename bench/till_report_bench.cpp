// The local till report (till_report_from_ledger) on ledgers keyed by random UUIDs (ledger_seed.h):
// - a till of 2,000 sales (two payment legs each, 200 refunds, 40 cash movements) in a ledger of
//   10,000, beside the fair floor: the same rows read on the bare SQLite API in one pass, with
//   the same fields taken out of the stored JSON by simdjson's on-demand reader, summed and
//   dropped; the least any report over those rows must do. Both take the store lock for the reads.
// - the current till of 500 sales in ledgers of 1,000, 100,000 and 1,000,000 sales: the report
//   should not grow with the ledger.
// - a till of 20,000 sales in a ledger of 40,000: its time beside the same fair floor; the first
//   report after the store opens (its page cache empty, as after a start) beside the floor's first
//   pass after the store opens, with the peak memory it adds; the peak memory a repeated report adds; how long the report keeps every other caller
//   from the store (the longest wait of a thread that takes the store lock every 50 µs meanwhile).
//
// Memory is the peak resident size (VmHWM in /proc/self/status, set back to the current size by
// writing 5 to /proc/self/clear_refs) less the resident size just before, taken with the heap's
// free memory handed back (malloc_trim): what the report adds to a process, page cache included.
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <sqlite3.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "base/time/clock.h"
#include "bench/ledger_seed.h"
#include "bench/lock_probe.h"
#include "core/schema/migrate.h"
#include "core/till/local_till_report.h"

namespace {

using velto::bench::LedgerShape;
using velto::bench::must;

std::map<std::pair<int, int>, std::shared_ptr<velto::store::Store>>& open_stores() {
  static std::map<std::pair<int, int>, std::shared_ptr<velto::store::Store>> open;
  return open;
}

velto::store::Store& store_of(const LedgerShape& shape) {
  auto& s = open_stores()[{shape.orders, shape.till_sales}];
  if (!s) {
    auto opened = velto::schema::open_store(velto::bench::ledger_store(shape), velto::SystemClock::instance());
    must(opened.has_value(), "open");
    s = std::move(*opened);
  }
  return *s;
}

// Closes the store of `shape` if it is open: a store file is open in one place at a time.
void close_store(const LedgerShape& shape) { open_stores().erase({shape.orders, shape.till_sales}); }

// A field of /proc/self/status in KiB.
double status_kib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
      return std::stod(line.substr(field.size() + 1));
    }
  }
  must(false, "status field");
  return 0;
}

// The resident size now, in MiB, with the heap's free memory handed back and the peak set back
// to it.
double resident_mib_from_here() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return status_kib("VmRSS") / 1024;
}

// The peak resident size since resident_mib_from_here, in MiB.
double peak_mib() { return status_kib("VmHWM") / 1024; }

void report_once(velto::store::Store& store, const std::string& till, int sales) {
  auto r = velto::till::till_report_from_ledger(store, till);
  must(r && *r && (*r)->figures.payment_summary.size() == 2, "report");
  must((*r)->figures.payment_summary[0].order_count > static_cast<std::uint64_t>(sales) / 2, "orders");
  benchmark::DoNotOptimize(r);
}

// --- 2,000 sales, beside the fair floor ---

constexpr LedgerShape kTwoThousand{10'000, 2'000};

void BM_local_till_report_2000(benchmark::State& state) {
  velto::store::Store& store = store_of(kTwoThousand);
  const std::string till = velto::bench::current_till(kTwoThousand);
  for (auto _ : state) report_once(store, till, kTwoThousand.till_sales);
  state.SetItemsProcessed(state.iterations() * kTwoThousand.till_sales);
}
BENCHMARK(BM_local_till_report_2000)->Unit(benchmark::kMillisecond);

// The report's statements on the bare API; each row's JSON goes through simdjson's on-demand
// reader, which needs its input padded: it is copied into one buffer that keeps the padding.
class Floor {
 public:
  explicit Floor(sqlite3* db) : db_(db) {}
  Floor(const Floor&) = delete;
  ~Floor() {
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
  }

  sqlite3_stmt* statement(const char* sql, const std::string& till) {
    sqlite3_stmt*& st = statements_[sql];
    if (st == nullptr) must(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) == SQLITE_OK, sql);
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, till.data(), static_cast<int>(till.size()), SQLITE_STATIC);
    return st;
  }

  // The document in column `col` of the current row.
  simdjson::ondemand::document& json(sqlite3_stmt* st, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    const auto n = static_cast<std::size_t>(sqlite3_column_bytes(st, col));
    if (buffer_.size() < n + simdjson::SIMDJSON_PADDING) buffer_.resize(n + simdjson::SIMDJSON_PADDING);
    std::memcpy(buffer_.data(), text, n);
    must(parser_.iterate(buffer_.data(), n, buffer_.size()).get(doc_) == simdjson::SUCCESS, "floor json");
    return doc_;
  }

  static std::int64_t int_field(simdjson::ondemand::document& doc, const char* key) {
    std::int64_t v = 0;
    if (doc.find_field_unordered(key).get_int64().get(v) != simdjson::SUCCESS) return 0;
    return v;
  }
  static std::size_t text_field(simdjson::ondemand::document& doc, const char* key) {
    std::string_view v;
    if (doc.find_field_unordered(key).get_string().get(v) != simdjson::SUCCESS) return 0;
    return v.size();
  }

 private:
  sqlite3* db_;
  std::map<const char*, sqlite3_stmt*> statements_;
  std::string buffer_;
  simdjson::ondemand::parser parser_;
  simdjson::ondemand::document doc_;
};

// One pass of the floor over the till's rows, under the store lock. `ids` is a buffer kept from
// pass to pass (the order keys and server ids, as a JSON array for the refunds by order).
void floor_pass(velto::store::Store& store, Floor* floor, const std::string& till, const LedgerShape& shape,
                std::string& ids) {
  std::int64_t sum = 0;
  std::size_t texts = 0;
  auto locked = store.store_lock();
  sqlite3_stmt* st = floor->statement("SELECT raw, complete, srv_seq FROM ledger_tills WHERE id=?1", till);
  must(sqlite3_step(st) == SQLITE_ROW, "till");
  {
    auto& doc = floor->json(st, 0);
    sum += Floor::int_field(doc, "opening_cash") + Floor::int_field(doc, "closing_cash_system");
    texts += Floor::text_field(doc, "branch_id");
  }
  st = floor->statement(
      "SELECT o.okey, o.status, o.payment_method, o.total_amount, o.tip_amount, o.tip_payment_method,"
      " o.tip_is_cash, o.srv_seq, o.acked, EXISTS(SELECT 1 FROM outbox x WHERE x.entity_type='order' AND"
      " x.entity_id=o.okey AND x.op_type='create_order' AND x.status IN ('pending','inflight','dead')),"
      " o.server_id, o.raw FROM ledger_orders o WHERE o.till_id=?1",
      till);
  ids = "[";
  int orders = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++orders;
    for (int col : {0, 10}) {
      if (sqlite3_column_type(st, col) == SQLITE_NULL) continue;
      if (ids.size() > 1) ids += ',';
      ids += '"';
      ids.append(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                 static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
      ids += '"';
    }
    texts += static_cast<std::size_t>(sqlite3_column_bytes(st, 1) + sqlite3_column_bytes(st, 2));
    for (int col : {3, 4, 6, 7, 8, 9}) sum += sqlite3_column_int64(st, col);
    auto& doc = floor->json(st, 11);
    sum += Floor::int_field(doc, "tax_amount") + Floor::int_field(doc, "service_charge_amount") +
           Floor::int_field(doc, "service_charge_waived_amount");
    texts += Floor::text_field(doc, "service_charge_waived_by");
  }
  ids += ']';
  st = floor->statement(
      "SELECT p.okey, p.idx, p.method, p.amount, p.is_cash FROM ledger_payments p"
      " JOIN ledger_orders o ON o.okey = p.okey WHERE o.till_id=?1",
      till);
  while (sqlite3_step(st) == SQLITE_ROW) {
    texts += static_cast<std::size_t>(sqlite3_column_bytes(st, 0) + sqlite3_column_bytes(st, 2));
    sum += sqlite3_column_int64(st, 3) + sqlite3_column_int64(st, 4);
  }
  st = floor->statement(
      "SELECT ckey, server_id, amount, kind, corrects_id, created_at, raw FROM ledger_cash WHERE till_id=?1"
      " ORDER BY ckey",
      till);
  while (sqlite3_step(st) == SQLITE_ROW) {
    sum += sqlite3_column_int64(st, 2);
    texts += static_cast<std::size_t>(sqlite3_column_bytes(st, 3) + sqlite3_column_bytes(st, 5));
    auto& doc = floor->json(st, 6);
    texts += Floor::text_field(doc, "note") + Floor::text_field(doc, "moved_by_name");
  }
  st = floor->statement(
      "SELECT rkey, amount, issued_at, raw, order_id FROM ledger_refunds"
      " WHERE order_id IN (SELECT value FROM json_each(?1))",
      ids);
  while (sqlite3_step(st) == SQLITE_ROW) {
    sum += sqlite3_column_int64(st, 1);
    auto& doc = floor->json(st, 3);
    sum += Floor::int_field(doc, "tax_amount") + Floor::int_field(doc, "service_charge_amount");
  }
  st = floor->statement(
      "SELECT rkey, amount, method, is_cash, order_id FROM ledger_refunds WHERE till_id=?1 ORDER BY rkey", till);
  while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_int64(st, 1) + sqlite3_column_int64(st, 3);
  must(orders == shape.till_sales, "floor orders");
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(texts);
}

void fair_floor(benchmark::State& state, const LedgerShape& shape) {
  velto::store::Store& store = store_of(shape);
  const std::string till = velto::bench::current_till(shape);
  std::unique_ptr<Floor> floor;
  {
    auto locked = store.store_lock();
    floor = std::make_unique<Floor>(locked.conn().raw());
  }
  std::string ids;
  for (auto _ : state) floor_pass(store, floor.get(), till, shape, ids);
  state.SetItemsProcessed(state.iterations() * shape.till_sales);
  auto locked = store.store_lock();
  floor.reset();
}

void BM_fair_floor_2000(benchmark::State& state) { fair_floor(state, kTwoThousand); }
BENCHMARK(BM_fair_floor_2000)->Unit(benchmark::kMillisecond);

// --- the current till of 500 sales, in ledgers of three sizes ---

void BM_local_till_report_500(benchmark::State& state) {
  const LedgerShape shape{static_cast<int>(state.range(0)), 500};
  velto::store::Store& store = store_of(shape);
  const std::string till = velto::bench::current_till(shape);
  for (auto _ : state) report_once(store, till, shape.till_sales);
  state.SetItemsProcessed(state.iterations() * shape.till_sales);
}
BENCHMARK(BM_local_till_report_500)
    ->ArgName("orders")
    ->Arg(1'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

// --- 20,000 sales: time beside the floor, memory, the store lock ---

constexpr LedgerShape kTwentyThousand{40'000, 20'000};

// Repeated reports, the store's page cache holding the till: the time, and the peak memory one
// report adds (taken once, before the timed reports, which run on the heap as the product keeps it).
void BM_till_report_20000(benchmark::State& state) {
  velto::store::Store& store = store_of(kTwentyThousand);
  const std::string till = velto::bench::current_till(kTwentyThousand);
  report_once(store, till, kTwentyThousand.till_sales);
  const double before = resident_mib_from_here();
  report_once(store, till, kTwentyThousand.till_sales);
  state.counters["peak_mib"] = peak_mib() - before;
  for (auto _ : state) report_once(store, till, kTwentyThousand.till_sales);
  state.SetItemsProcessed(state.iterations() * kTwentyThousand.till_sales);
}
BENCHMARK(BM_till_report_20000)->Unit(benchmark::kMillisecond);

void BM_fair_floor_20000(benchmark::State& state) { fair_floor(state, kTwentyThousand); }
BENCHMARK(BM_fair_floor_20000)->Unit(benchmark::kMillisecond);

// The first report after the store opens: the time of the report, and the peak memory above the
// process before the store was opened (the store's open and its page cache included).
void BM_first_till_report_20000(benchmark::State& state) {
  const std::string till = velto::bench::current_till(kTwentyThousand);
  double added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    close_store(kTwentyThousand);
    const double before = resident_mib_from_here();
    velto::store::Store& store = store_of(kTwentyThousand);
    state.ResumeTiming();
    report_once(store, till, kTwentyThousand.till_sales);
    state.PauseTiming();
    added = std::max(added, peak_mib() - before);
    state.ResumeTiming();
  }
  close_store(kTwentyThousand);
  state.counters["peak_mib"] = added;
  state.SetItemsProcessed(state.iterations() * kTwentyThousand.till_sales);
}
BENCHMARK(BM_first_till_report_20000)->Unit(benchmark::kMillisecond);

// The floor's first pass after the store opens, beside the first report: from the same trimmed
// heap, so both take the memory of the store's page cache from the OS.
void BM_first_fair_floor_20000(benchmark::State& state) {
  const std::string till = velto::bench::current_till(kTwentyThousand);
  for (auto _ : state) {
    state.PauseTiming();
    close_store(kTwentyThousand);
    resident_mib_from_here();
    velto::store::Store& store = store_of(kTwentyThousand);
    std::unique_ptr<Floor> floor;
    {
      auto locked = store.store_lock();
      floor = std::make_unique<Floor>(locked.conn().raw());
    }
    std::string ids;
    state.ResumeTiming();
    floor_pass(store, floor.get(), till, kTwentyThousand, ids);
    state.PauseTiming();
    {
      auto locked = store.store_lock();
      floor.reset();
    }
    close_store(kTwentyThousand);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTwentyThousand.till_sales);
}
BENCHMARK(BM_first_fair_floor_20000)->Unit(benchmark::kMillisecond);

void BM_local_till_report_20000(benchmark::State& state) {
  velto::store::Store& store = store_of(kTwentyThousand);
  const std::string till = velto::bench::current_till(kTwentyThousand);
  // Measured once the store's page cache holds the till, as it does from the second report on;
  // the first report after a start reads the file and takes longer.
  report_once(store, till, kTwentyThousand.till_sales);
  velto::bench::LockProbe probe(store);
  for (auto _ : state) {
    probe.armed = true;
    report_once(store, till, kTwentyThousand.till_sales);
    probe.armed = false;
    // Reports come one at a time, not back to back: leave the probe room to take the lock.
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    state.ResumeTiming();
  }
  state.counters["lock_hold_max_ms"] = probe.stop();
  state.SetItemsProcessed(state.iterations() * kTwentyThousand.till_sales);
}
BENCHMARK(BM_local_till_report_20000)->Unit(benchmark::kMillisecond);

}  // namespace
