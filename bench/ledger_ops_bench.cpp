// The till's order lists from the ledger, on ledgers keyed by random UUIDs (ledger_seed.h): the
// current till of 500 sales, 20 of them waiting in the outbox, in ledgers of 1,000, 100,000 and
// (the till's list) 1,000,000 sales.
// - till_orders_local: every order of the current till as a list row with its sync label.
// - unsynced_local_orders: the orders whose create command is still open.
// Each beside its floor: one bare statement on the SQLite API that selects the same rows with the
// status of each order's newest open command, only the shown fields taken out of each record by
// simdjson's on-demand reader in one pass over its members, then the list's sort (newest time
// first, then id). Neither list should grow with the ledger; each should cost at most twice its
// floor.
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/time/clock.h"
#include "base/time/stamp_key.h"
#include "bench/current_till_store.h"
#include "bench/ledger_seed.h"
#include "core/ledger_ops/order_summaries.h"
#include "core/schema/migrate.h"
#include "core/till/current_till.h"

namespace {

using velto::bench::LedgerShape;
using velto::bench::must;

LedgerShape shape_of(const benchmark::State& state) { return LedgerShape{static_cast<int>(state.range(0)), 500}; }

// The till's orders, each with the status of its newest open create or settle command.
constexpr const char* kFloorTillSql =
    "SELECT o.okey, o.server_id, o.raw, (SELECT x.status FROM outbox x WHERE x.seq=(SELECT max(y.seq) FROM outbox y"
    " WHERE y.entity_type='order' AND y.entity_id=o.okey AND y.op_type IN ('create_order','settle_open_ticket')"
    " AND y.status IN ('pending','inflight','dead'))) FROM ledger_orders o WHERE o.till_id=?1";

// The orders of the open create commands (one each in these ledgers), with the command's status.
constexpr const char* kFloorUnsyncedSql =
    "SELECT o.okey, o.server_id, o.raw, x.status FROM outbox x JOIN ledger_orders o ON o.okey=x.entity_id"
    " WHERE x.status IN ('pending','inflight','dead') AND x.entity_type='order'"
    " AND x.op_type IN ('create_order','settle_open_ticket')";

// One list row as the floor builds it: the fields the list shows.
struct FloorRow {
  std::string id;
  std::int64_t order_number = 0, subtotal = 0, tax_amount = 0, total_amount = 0;
  std::string payment_method, status, created_at, teller_name, order_type, customer_name, order_ref, display_number;
  bool price_flagged = false;
  std::string open_status;
};

std::string text_of(sqlite3_stmt* st, int col) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// The rows of `sql` (okey, server_id, raw, open status; one bound text, or none) on the bare API,
// each record's shown members taken out in one pass, then sorted as the list is.
class Floor {
 public:
  Floor(velto::store::Store& store, const char* sql) : store_(store) {
    auto locked = store_.store_lock();
    must(sqlite3_prepare_v3(locked.conn().raw(), sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) == SQLITE_OK, sql);
  }
  Floor(const Floor&) = delete;
  ~Floor() { sqlite3_finalize(st_); }

  std::vector<FloorRow> rows(const std::string* bound) {
    auto locked = store_.store_lock();
    sqlite3_reset(st_);
    if (bound) sqlite3_bind_text(st_, 1, bound->data(), static_cast<int>(bound->size()), SQLITE_STATIC);
    std::vector<FloorRow> out;
    while (sqlite3_step(st_) == SQLITE_ROW) {
      FloorRow& r = out.emplace_back();
      r.id = text_of(st_, sqlite3_column_type(st_, 1) == SQLITE_NULL ? 0 : 1);
      r.open_status = text_of(st_, 3);
      read_record(st_, r);
    }
    std::vector<std::tuple<velto::StampKey, std::string_view, std::size_t>> keys;
    keys.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) keys.emplace_back(velto::StampKey::of(out[i].created_at), out[i].id, i);
    std::sort(keys.begin(), keys.end(), std::greater<>());
    std::vector<FloorRow> sorted;
    sorted.reserve(out.size());
    for (const auto& k : keys) sorted.push_back(std::move(out[std::get<2>(k)]));
    return sorted;
  }

 private:
  void read_record(sqlite3_stmt* st, FloorRow& r) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    const auto n = static_cast<std::size_t>(sqlite3_column_bytes(st, 2));
    if (buffer_.size() < n + simdjson::SIMDJSON_PADDING) buffer_.resize(n + simdjson::SIMDJSON_PADDING);
    std::memcpy(buffer_.data(), text, n);
    simdjson::ondemand::document doc;
    must(parser_.iterate(buffer_.data(), n, buffer_.size()).get(doc) == simdjson::SUCCESS, "floor json");
    simdjson::ondemand::object object;
    must(doc.get_object().get(object) == simdjson::SUCCESS, "floor object");
    for (auto field : object) {
      std::string_view key;
      must(field.unescaped_key().get(key) == simdjson::SUCCESS, "floor key");
      simdjson::ondemand::value v = field.value();
      const auto text = [&](std::string& out) {
        std::string_view t;
        if (v.get_string().get(t) == simdjson::SUCCESS) out.assign(t);
      };
      const auto number = [&](std::int64_t& out) {
        std::int64_t n = 0;
        if (v.get_int64().get(n) == simdjson::SUCCESS) out = n;
      };
      if (key == "order_number") number(r.order_number);
      else if (key == "subtotal") number(r.subtotal);
      else if (key == "tax_amount") number(r.tax_amount);
      else if (key == "total_amount") number(r.total_amount);
      else if (key == "payment_method") text(r.payment_method);
      else if (key == "status") text(r.status);
      else if (key == "created_at") text(r.created_at);
      else if (key == "teller_name") text(r.teller_name);
      else if (key == "order_type") text(r.order_type);
      else if (key == "customer_name") text(r.customer_name);
      else if (key == "order_ref") text(r.order_ref);
      else if (key == "display_number") text(r.display_number);
      else if (key == "price_flagged" && v.get_bool().get(r.price_flagged) != simdjson::SUCCESS) r.price_flagged = false;
    }
  }

  velto::store::Store& store_;
  sqlite3_stmt* st_ = nullptr;
  std::string buffer_;
  simdjson::ondemand::parser parser_;
};

void BM_till_orders_local(benchmark::State& state) {
  const LedgerShape shape = shape_of(state);
  velto::store::Store& store = velto::bench::store_with_current_till(shape);
  for (auto _ : state) {
    auto rows = velto::ledger_ops::till_orders_local(store, [](std::string_view) {});
    must(rows && rows->size() == static_cast<std::size_t>(shape.till_sales), "till orders");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_till_orders_local)
    ->ArgName("orders")
    ->Arg(1'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

void BM_bare_till_orders(benchmark::State& state) {
  const LedgerShape shape = shape_of(state);
  velto::store::Store& store = velto::bench::store_with_current_till(shape);
  const std::string till = velto::bench::current_till(shape);
  Floor floor(store, kFloorTillSql);
  for (auto _ : state) {
    auto rows = floor.rows(&till);
    must(rows.size() == static_cast<std::size_t>(shape.till_sales), "bare till orders");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_bare_till_orders)
    ->ArgName("orders")
    ->Arg(1'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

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
  Floor floor(store, kFloorUnsyncedSql);
  for (auto _ : state) {
    auto rows = floor.rows(nullptr);
    must(rows.size() == 20, "bare unsynced");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_bare_unsynced_orders)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
