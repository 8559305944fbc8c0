// The local till report of a till with 2,000 sales (two payment legs each), 200 refunds and 40
// cash movements, in a ledger that also holds 8,000 sales of four other tills; beside the bare SQL
// sums over the same rows (orders, payment legs, refunds, cash movements of the till), which is
// the least any report over those rows must do. Both run under the store lock, as the report does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/schema/migrate.h"
#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "base/time/clock.h"
#include "core/ledger/writer.h"
#include "core/till/local_till_report.h"
#include "testing/temp_dir.h"

namespace {

using velto::ledger::LedgerWriteOrigin;

constexpr int kOrders = 2000;
constexpr int kRefunds = 200;
constexpr int kMovements = 40;
constexpr int kOtherTills = 4;
constexpr const char* kTill = "T0";

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench setup failed: %s\n", what);
    std::abort();
  }
}

velto::json::Value parse(const std::string& text) {
  auto v = velto::json::parse(text);
  must(v.has_value(), "json");
  return std::move(*v);
}

std::string sale(const std::string& key, const std::string& id, const std::string& till, int i) {
  const std::string minute = std::to_string(10 + i % 50);
  return R"({"id":")" + id + R"(","idempotency_key":")" + key + R"(","branch_id":"B1","till_id":")" + till +
         R"(","shift_id":")" + till + R"(","teller_id":"U1","teller_name":"Mona","order_number":)" + std::to_string(i) +
         R"(,"device_code":"A3F","display_number":"A3F-)" + std::to_string(i) + R"(","verification":null,"order_ref":"R-)" +
         key + R"(","status":")" + (i % 97 == 0 ? "voided" : "completed") +
         R"(","order_type":"takeaway","subtotal":4500,"discount_type":null,"discount_amount":0,"discount_id":null,)"
         R"("discount_kind":null,"discount_percent_bps":null,"discount_applied_by":null,"discount_approval_id":null,)"
         R"("tax_amount":630,"service_charge_amount":250,"delivery_fee":0,"total_amount":5130,"amount_tendered":null,)"
         R"("change_given":null,"tip_amount":)" + std::to_string(i % 3 == 0 ? 200 : 0) +
         R"(,"tip_payment_method":null,"tip_is_cash":)" + (i % 3 == 0 ? "true" : "null") +
         R"(,"payment_method":"split","payment_legs":[{"method":"cash","amount":2130,"is_cash":true},)"
         R"({"method":"card","amount":3000,"is_cash":false}],"customer_name":null,"customer_id":null,"notes":null,)"
         R"("price_flagged":false,"created_at":"2024-07-15T12:)" + minute + R"(:00+03:00","items":[],)"
         R"("local_items":[{"menu_item_id":"m1","quantity":2,"unit_price":2250}]})";
}

std::shared_ptr<velto::store::Store> seeded_store() {
  static velto::testing::TempDir dir;
  auto opened = velto::schema::open_store(dir.file("till-report.db"), velto::SystemClock::instance());
  must(opened.has_value(), "open");
  auto store = std::move(*opened);
  auto locked = store->store_lock();
  auto tx = velto::sqlite::Transaction::begin(locked.conn()).value();
  const auto db = velto::ledger::ledger_conn(locked);
  const auto put = [&](std::string_view type, const std::string& key, const std::string& json,
                       velto::ledger::LedgerWriteOrigin origin = velto::ledger::LedgerWriteOrigin::Local()) {
    must(velto::ledger::ledger_upsert(db, type, key, parse(json), origin).has_value(), "upsert");
  };
  for (int t = 0; t <= kOtherTills; ++t) {
    const std::string till = "T" + std::to_string(t);
    put("till", till, R"({"id":")" + till + R"(","branch_id":"B1","status":"open","opening_cash":50000,)"
                      R"("opened_at":"2024-07-15T08:00:00Z"})");
    for (int i = 0; i < kOrders; ++i) {
      const std::string key = till + "-o" + std::to_string(i);
      // Half the sales were named by the server, which brought them back through the feed.
      if (i % 2 == 0) {
        put("order", key, sale(key, key, till, i));
      } else {
        put("order", key, sale(key, "srv-" + key, till, i),
            velto::ledger::LedgerWriteOrigin::ServerFeed(t * kOrders + i + 1));
      }
    }
  }
  // Refunds of the till's sales: by the local key or, for named sales, by the server id.
  for (int r = 0; r < kRefunds; ++r) {
    const int i = r * (kOrders / kRefunds) + r % 2;
    const std::string order = (i % 2 ? "srv-" : "") + std::string(kTill) + "-o" + std::to_string(i);
    put("refund", "r" + std::to_string(r),
        R"({"client_ref":"r)" + std::to_string(r) + R"(","order_id":")" + order + R"(","till_id":")" + kTill +
            R"(","amount":1710,"method":")" + (r % 2 ? "card" : "cash") + R"(","is_cash":)" +
            (r % 2 ? "false" : "true") + R"(,"issued_at":"2024-07-15T1)" + std::to_string(3 + r % 5) +
            R"(:00:00+03:00","lines":[]})");
  }
  for (int m = 0; m < kMovements; ++m) {
    put("cash_movement", "m" + std::to_string(m),
        R"({"client_ref":"m)" + std::to_string(m) + R"(","till_id":")" + kTill + R"(","kind":")" +
            (m % 4 == 3 ? "correction" : m % 2 ? "pay_out" : "pay_in") + R"(","amount":)" +
            (m % 2 ? "-500" : "700") + R"(,"created_at":"2024-07-15T1)" + std::to_string(m % 10) +
            R"(:30:00Z","note":"n","moved_by_name":"Mona")" + (m % 4 == 3 ? R"(,"corrects_id":"m1")" : "") + "}");
  }
  must(tx.commit().has_value(), "commit");
  return store;
}

velto::store::Store& store() {
  static std::shared_ptr<velto::store::Store> s = seeded_store();
  return *s;
}

void BM_local_till_report(benchmark::State& state) {
  velto::store::Store& s = store();
  for (auto _ : state) {
    auto r = velto::till::till_report_from_ledger(s, kTill);
    must(r && *r && (*r)->figures.refunds_issued_count == kRefunds, "report");
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kOrders);
}
BENCHMARK(BM_local_till_report)->Unit(benchmark::kMillisecond);

void BM_bare_sql_sums(benchmark::State& state) {
  velto::store::Store& s = store();
  for (auto _ : state) {
    auto locked = s.store_lock();
    auto& c = locked.conn();
    auto orders = c.query_one<std::int64_t, std::int64_t, std::int64_t>(
        "SELECT COUNT(*), SUM(total_amount), SUM(tip_amount) FROM ledger_orders WHERE till_id=?1", kTill);
    auto legs = c.query_one<std::int64_t, std::int64_t>(
        "SELECT COUNT(*), SUM(p.amount) FROM ledger_payments p JOIN ledger_orders o ON o.okey = p.okey "
        "WHERE o.till_id=?1",
        kTill);
    auto refunds = c.query_one<std::int64_t, std::int64_t>(
        "SELECT COUNT(*), SUM(amount) FROM ledger_refunds WHERE till_id=?1", kTill);
    auto cash = c.query_one<std::int64_t, std::int64_t>(
        "SELECT COUNT(*), SUM(amount) FROM ledger_cash WHERE till_id=?1", kTill);
    must(orders && legs && refunds && cash && std::get<0>(*refunds) == kRefunds, "sums");
    benchmark::DoNotOptimize(orders);
    benchmark::DoNotOptimize(legs);
  }
  state.SetItemsProcessed(state.iterations() * kOrders);
}
BENCHMARK(BM_bare_sql_sums)->Unit(benchmark::kMillisecond);

}  // namespace
