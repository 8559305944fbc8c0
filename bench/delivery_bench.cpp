// Delivery orders: the views of 200 stored delivery rows of 10 cart lines each (rows read, each
// made an order and its view, as the delivery queue does), beside the same rows read and given to
// json::parse alone; and one write-back of a server's order into its row (patch_delivery_row:
// select, merge, update, one transaction), beside a bare select and update of the same row in one
// transaction, in stores of 1,000 and 100,000 delivery rows. Goals: the views at most twice the
// parse; the write-back at most twice the bare statements, and flat (at most half again) from 1,000
// to 100,000 rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "base/sqlite/transaction.h"
#include "bench/bench_store.h"
#include "core/delivery/delivery_order_view.h"
#include "core/delivery/delivery_rows.h"
#include "core/store/sync_rows.h"

namespace {

constexpr int kViewRows = 200;
constexpr int kLines = 10;
constexpr std::string_view kBranch = "11111111-1111-4111-8111-111111111111";

std::string uuid_of(int kind, int n) {
  char text[37];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", kind, n);
  return text;
}

std::string order_row(int n, std::string_view status = "confirmed") {
  std::string lines;
  for (int l = 0; l < kLines; ++l) {
    if (l > 0) lines += ",";
    lines += R"({"item_name":"Chicken shawarma","quantity":2,"line_total":9000,"size_label":"Large",)"
             R"("addons":[{"addon_name":"Cheese","quantity":2},{"addon_name":"Garlic","quantity":1}],)"
             R"("optionals":[{"field_name":"No onions"}]})";
  }
  return R"({"address_line":"12 Nile St","branch_id":")" + std::string(kBranch) +
         R"(","cart":{"lines":[)" + lines + R"(]},"channel":"outside","confirmed_at":"2024-05-01T10:00:00+03:00",)"
         R"("created_at":"2024-05-01T09:55:00+03:00","customer_name":"Salma","customer_phone":"+201000000000",)"
         R"("delivery_fee":2500,"delivery_ref":"D-)" + std::to_string(n) +
         R"(","extra_prep_minutes":5,"floor":"3","id":")" + uuid_of(1, n) +
         R"(","org_id":"e0e0e0e0-e0e0-4e0e-8e0e-e0e0e0e0e0e0","otp_verified":false,"payment_method":"cash",)"
         R"("place_name":"Tower B","status":")" + std::string(status) +
         R"(","subtotal":90000,"total":92500,"unit_number":"12","updated_at":"2024-05-01T10:00:00+03:00"})";
}

std::shared_ptr<velto::store::Store> seed(int rows) {
  auto store = velto::bench::open_bench_store(velto::bench::bench_file("delivery-" + std::to_string(rows) + ".db"));
  auto locked = store->store_lock();
  auto tx = velto::sqlite::Transaction::begin(locked.conn()).value();
  for (int n = 0; n < rows; ++n) {
    if (!locked.conn().execute("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('delivery', ?1, ?2, ?3, ?4)",
                               uuid_of(1, n), kBranch, static_cast<std::int64_t>(n + 1), order_row(n)))
      std::abort();
  }
  if (!tx.commit()) std::abort();
  return store;
}

velto::store::Store& seeded(int rows) {
  static std::map<int, std::shared_ptr<velto::store::Store>> stores;
  auto it = stores.find(rows);
  if (it == stores.end()) it = stores.emplace(rows, seed(rows)).first;
  return *it->second;
}

void BM_delivery_views(benchmark::State& state) {
  velto::store::Store& store = seeded(kViewRows);
  for (auto _ : state) {
    std::int64_t lines = 0;
    // As the delivery queue reads them: the stored texts, each read into an order that its view
    // then takes over.
    auto texts = velto::store::sync_row_texts_of_type(store, kBranch, "delivery");
    if (!texts) std::abort();
    for (const std::string& text : *texts) {
      auto order = velto::delivery::delivery_order_from_row_text(text);
      if (!order) std::abort();
      lines += velto::delivery::delivery_order_view(std::move(*order), "en", 20).line_count;
    }
    if (lines != kViewRows * kLines) std::abort();
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_delivery_views)->Unit(benchmark::kMicrosecond);

void BM_parse_row_texts(benchmark::State& state) {
  velto::store::Store& store = seeded(kViewRows);
  for (auto _ : state) {
    auto locked = store.store_lock();
    auto texts = locked.conn().query_all<std::string>(
        "SELECT data FROM sync_rows WHERE branch_id=?1 AND type='delivery' ORDER BY id", kBranch);
    if (!texts || texts->size() != kViewRows) std::abort();
    std::size_t parsed = 0;
    for (const auto& text : *texts) parsed += velto::json::parse(text).has_value();
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_parse_row_texts)->Unit(benchmark::kMicrosecond);

void BM_write_back(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  velto::store::Store& store = seeded(rows);
  auto reply = velto::api::delivery_order_from_json(order_row(rows / 2, "preparing"));
  if (!reply) std::abort();
  for (auto _ : state) {
    auto patched = velto::delivery::patch_delivery_row(store, kBranch, *reply);
    if (!patched || !*patched) std::abort();
  }
}
BENCHMARK(BM_write_back)->ArgName("rows")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_bare_select_update(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  velto::store::Store& store = seeded(rows);
  const std::string id = uuid_of(1, rows / 2);
  const std::string text = order_row(rows / 2, "preparing");
  for (auto _ : state) {
    auto locked = store.store_lock();
    auto tx = velto::sqlite::Transaction::begin(locked.conn(), velto::sqlite::Transaction::Kind::immediate).value();
    auto data = locked.conn().query_optional<std::string>(
        "SELECT data FROM sync_rows WHERE branch_id=?1 AND type='delivery' AND id=?2", kBranch, id);
    if (!data || !*data) std::abort();
    if (!locked.conn().execute("UPDATE sync_rows SET data=?3 WHERE branch_id=?1 AND type='delivery' AND id=?2",
                               kBranch, id, text))
      std::abort();
    if (!tx.commit()) std::abort();
  }
}
BENCHMARK(BM_bare_select_update)->ArgName("rows")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
