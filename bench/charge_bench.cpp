// A charge (checkout::create_order_from_cart) of a three-line cart beside the floor of the same
// sale: the rows the charge writes (its queued item and order record through
// ledger_append_local_order, the day counter, the cart's removal) in one IMMEDIATE transaction on
// the same store, on ledgers of 1,000 and 100,000 sales (ledger_seed.h) whose current till is this
// terminal's (current_till_store.h).
//
// The charge does everything a sale does on this terminal: the session and till checks, the catalog
// read, the cart read (a kv stand-in of the cart store), the bill, the request, the day's number,
// the projection and receipt snapshot, the item and row, the cart's reset, all in one transaction.
// The cart is refilled between charges with the timer paused. What a run adds is removed after it.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "base/time/clock.h"
#include "base/uuid.h"
#include "bench/current_till_store.h"
#include "bench/ledger_seed.h"
#include "core/cart/cart_lock.h"
#include "core/checkout/create_order.h"
#include "core/ledger/local.h"
#include "core/store/kv.h"
#include "core/store/names.h"

namespace {

using velto::bench::must;
namespace checkout = velto::checkout;

constexpr const char* kBranch = "b0000000-0000-4000-8000-000000000009";
constexpr const char* kCash = "c0000000-0000-4000-8000-000000000001";
constexpr const char* kCart = R"([[2,1500],[1,900],[3,450]])";

checkout::CartForSale cart_from(std::string_view text) {
  checkout::CartForSale cart;
  const velto::json::Value v = velto::json::parse(text).value();
  int n = 0;
  for (const velto::json::Value& pair : *v.as_array()) {
    velto::cart::CartLineView l;
    l.key = "k" + std::to_string(n);
    l.item_id = velto::Uuid::v5(velto::Uuid{}, "bench-item-" + std::to_string(n++)).to_string();
    l.name = "Item";
    l.qty = *(*pair.as_array())[0].as_i64();
    l.unit_price_minor = *(*pair.as_array())[1].as_i64();
    l.line_total_minor = l.qty * l.unit_price_minor;
    l.kind = "item";
    velto::rules::BillRow row;
    row.qty = l.qty;
    row.unit_price_minor = l.unit_price_minor;
    cart.bill_rows.push_back({row});
    cart.lines.push_back(std::move(l));
  }
  return cart;
}

checkout::ChargeSeams kv_cart_seams() {
  checkout::ChargeSeams s;
  s.read_cart = [](const velto::store::StoreLock& locked, const checkout::TableId&) -> velto::Result<checkout::CartForSale> {
    auto text = velto::store::kv_value_on(locked.conn(), "bench_cart");
    if (!text) return velto::fail(std::move(text.error()));
    return *text ? cart_from(**text) : checkout::CartForSale{};
  };
  s.clear_cart = [](const velto::store::StoreLock& locked, const checkout::TableId&, std::vector<std::string>&) {
    return velto::store::kv_delete_on(locked.conn(), "bench_cart");
  };
  return s;
}

struct Bench {
  velto::store::Store& store;
  velto::cart::CartLock cart_lock;
  std::string till;
};

Bench& bench_of(std::int64_t orders) {
  static std::map<std::int64_t, std::unique_ptr<Bench>> open;
  auto& b = open[orders];
  if (!b) {
    const velto::bench::LedgerShape shape{static_cast<int>(orders), 500};
    auto& store = velto::bench::store_with_current_till(shape);
    must(store.kv_set("catalog:payment_methods", std::string(R"([{"id":")") + kCash + R"(","name":"cash","is_cash":true}])")
             .has_value(),
         "catalog");
    must(store.kv_set("branch_code", "BR1").has_value() && store.kv_set("branch_tz", "Africa/Cairo").has_value() &&
             store.kv_set("device_code", "K7Q").has_value(),
         "branch");
    b = std::unique_ptr<Bench>(new Bench{store, {}, velto::bench::current_till(shape)});
  }
  return *b;
}

checkout::ChargeContext context_of(Bench& b) {
  velto::session::SessionSnapshot session;
  session.user_id = "90000000-0000-4000-8000-000000000001";
  session.display_name = "Mona";
  session.branch_id = kBranch;
  session.tax_rate = 0.14;
  return checkout::ChargeContext{.store = b.store,
                                 .cart_lock = b.cart_lock,
                                 .session = session,
                                 .locale = "en",
                                 .created_at = "2024-07-15T12:00:00+03:00",
                                 .lan_device_id = "d0000000-0000-4000-8000-00000000000d",
                                 .clock_offset_ms = 0,
                                 .request_sync = {}};
}

// Takes out the sales, items and day counters a run added.
void remove_added(Bench& b, const std::vector<std::string>& keys) {
  auto locked = b.store.store_lock();
  auto tx = velto::sqlite::Transaction::begin(locked.conn()).value();
  for (const std::string& k : keys) {
    must(locked.conn().execute("DELETE FROM ledger_orders WHERE okey=?1", k).has_value(), "clean order");
    must(locked.conn().execute("DELETE FROM outbox WHERE id=?1", k).has_value(), "clean item");
  }
  must(locked.conn().execute("DELETE FROM kv WHERE k GLOB 'ref_seq:*' OR k='bench_cart'").has_value(), "clean kv");
  must(tx.commit().has_value(), "clean commit");
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("orders");
  for (int orders : {1'000, 100'000}) b->Arg(orders);
}

void BM_charge(benchmark::State& state) {
  Bench& b = bench_of(state.range(0));
  const checkout::ChargeSeams seams = kv_cart_seams();
  checkout::CheckoutInput input;
  input.payment_method_id = kCash;
  input.tendered_minor = 10000;
  std::vector<std::string> keys;
  for (auto _ : state) {
    state.PauseTiming();
    must(b.store.kv_set("bench_cart", kCart).has_value(), "cart");
    state.ResumeTiming();
    auto receipt = checkout::create_order_from_cart(context_of(b), std::nullopt, input, seams);
    must(receipt.has_value(), "charge");
    keys.push_back(receipt->local_order_id);
  }
  state.SetItemsProcessed(state.iterations());
  remove_added(b, keys);
}
BENCHMARK(BM_charge)->Apply(sizes);

// The floor of the same sale: the rows a charge writes, on the same store in one IMMEDIATE
// transaction. Its queued item and order record (made once by a charge) appended under a new key
// with the next day number and order reference, as every sale has its own (records sharing one
// reference are each read back and compared by the ledger's key resolution); the day counter; the
// cart's removal, the cart refilled between sales with the timer paused, as for the charge.
void BM_append_local_order(benchmark::State& state) {
  Bench& b = bench_of(state.range(0));
  must(b.store.kv_set("bench_cart", kCart).has_value(), "cart");
  checkout::CheckoutInput input;
  input.payment_method_id = kCash;
  input.tendered_minor = 10000;
  const auto first = checkout::create_order_from_cart(context_of(b), std::nullopt, input, kv_cart_seams());
  must(first.has_value(), "model charge");
  std::vector<std::string> keys{first->local_order_id};
  velto::store::NewOutboxEntry item;
  velto::json::Value record;
  std::string day_key;
  {
    auto locked = b.store.store_lock();
    auto& conn = locked.conn();
    auto queued = conn.query_one<std::string, std::string, std::optional<std::int64_t>, std::optional<std::string>,
                                 std::optional<std::int64_t>, std::optional<std::string>>(
        "SELECT payload, event_at, depends_on_seq, user_id, clock_offset_ms, till_id FROM outbox WHERE id=?1", keys[0]);
    must(queued.has_value(), "model item");
    std::tie(item.payload, item.event_at, item.depends_on_seq, item.user_id, item.clock_offset_ms, item.till_id) =
        std::move(*queued);
    record = velto::json::parse(conn.query_one<std::string>("SELECT raw FROM ledger_orders WHERE okey=?1", keys[0]).value())
                 .value();
    day_key = conn.query_one<std::string>("SELECT k FROM kv WHERE k GLOB 'ref_seq:*'").value();
  }
  item.op_type = std::string(velto::store::op::create_order);
  item.entity_type = "order";
  const std::string ref = *record.find("order_ref")->as_string();
  const std::string ref_stem = ref.substr(0, ref.rfind('-') + 1);
  const std::string display = *record.find("display_number")->as_string();
  const std::string display_stem = display.substr(0, display.rfind('-') + 1);
  std::int64_t number = *record.find("order_number")->as_i64();
  for (auto _ : state) {
    state.PauseTiming();
    must(b.store.kv_set("bench_cart", kCart).has_value(), "cart");
    state.ResumeTiming();
    const std::string key = velto::Uuid::v4().to_string();
    const std::string n = std::to_string(++number);
    item.id = key;
    item.idempotency_key = key;
    item.entity_id = key;
    record.set("id", velto::json::Value(key));
    record.set("idempotency_key", velto::json::Value(key));
    record.set("order_number", velto::json::Value(number));
    record.set("display_number", velto::json::Value(display_stem + n));
    record.set("order_ref", velto::json::Value(ref_stem + n));
    auto locked = b.store.store_lock();
    auto tx = velto::sqlite::Transaction::begin(locked.conn(), velto::sqlite::Transaction::Kind::immediate).value();
    must(velto::ledger::ledger_append_local_order(velto::ledger::ledger_conn(locked), item, record).has_value(),
         "append");
    must(velto::store::kv_set_on(locked.conn(), day_key, n, velto::store::utc_stamp(locked.clock())).has_value(),
         "day number");
    must(velto::store::kv_delete_on(locked.conn(), "bench_cart").has_value(), "cart reset");
    must(tx.commit().has_value(), "commit");
    keys.push_back(key);
  }
  state.SetItemsProcessed(state.iterations());
  remove_added(b, keys);
}
BENCHMARK(BM_append_local_order)->Apply(sizes);

}  // namespace
