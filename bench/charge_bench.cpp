// A charge (checkout::create_order_from_cart) of a three-line cart beside the floor of the same
// sale: the rows the charge writes (its queued item and order record through
// ledger_append_local_order, the day counter, the cart's removal) in one IMMEDIATE transaction on
// the same store, on ledgers of 1,000 and 100,000 sales (ledger_seed.h) whose current till is this
// terminal's (current_till_store.h).
//
// The charge does everything a sale does on this terminal: the session and till checks, the
// customer, the catalog read and the methods offered, the staff drinks' re-pricing (an empty
// menu), the cart read from the cart store, the bill, the request, the day's number, the projection
// and receipt snapshot, the item and row, the held order and the cart's reset, all in one
// transaction. The cart is refilled between charges with the timer paused. What a run adds is
// removed after it.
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
#include "core/cart/cart_conn.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_lock.h"
#include "core/checkout/create_order.h"
#include "core/menu/menu_slot.h"
#include "core/menu/shared_menu.h"
#include "core/session/session.h"
#include "core/tables/table_hold.h"
#include "core/ledger/local.h"
#include "core/store/kv.h"
#include "core/store/names.h"

namespace {

using velto::bench::must;
namespace checkout = velto::checkout;

constexpr const char* kBranch = "b0000000-0000-4000-8000-000000000009";
constexpr const char* kCash = "c0000000-0000-4000-8000-000000000001";
constexpr const char* kCart = R"([[2,1500],[1,900],[3,450]])";

// The bench cart's lines [[qty, unit], ...], stored in the walk-in cart.
void fill_cart(velto::cart::CartLock& lock, velto::store::Store& store) {
  std::vector<velto::cart::StoredLine> lines;
  const velto::json::Value v = velto::json::parse(kCart).value();
  int n = 0;
  for (const velto::json::Value& pair : *v.as_array()) {
    velto::cart::StoredLine l;
    l.item_id = velto::Uuid::v5(velto::Uuid{}, "bench-item-" + std::to_string(n++)).to_string();
    l.name = "Item";
    l.qty = *(*pair.as_array())[0].as_i64();
    l.unit_price_minor = *(*pair.as_array())[1].as_i64();
    lines.push_back(std::move(l));
  }
  must(velto::cart::change_cart(lock, store, [&](const velto::cart::CartConn& db) {
         return velto::cart::store_cart_lines(db, "", lines);
       }).has_value(),
       "cart");
}

struct Bench {
  velto::store::Store& store;
  velto::cart::CartLock cart_lock;
  std::string till;
  velto::session::SessionSlot session;  // signed in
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
    b = std::unique_ptr<Bench>(new Bench{store, {}, velto::bench::current_till(shape), {}});
    velto::session::SessionState state;
    state.snapshot.user_id = "90000000-0000-4000-8000-000000000001";
    state.snapshot.display_name = "Mona";
    state.snapshot.branch_id = kBranch;
    state.snapshot.tax_rate = 0.14;
    b->session.set(state);
  }
  return *b;
}

checkout::ChargeContext context_of(Bench& b) {
  // An empty menu of the sale's locale, in place before the charge reads it.
  static velto::menu::MenuSlot menu_slot;
  static const bool menu_stored = [] {
    auto menu = std::make_shared<velto::menu::SharedMenu>();
    menu->locale = "en";
    return menu_slot.store(std::move(menu), menu_slot.find("en").generation);
  }();
  (void)menu_stored;
  const std::string device = "d0000000-0000-4000-8000-00000000000d";
  const std::string now = "2024-07-15T12:00:00+03:00";
  return checkout::ChargeContext{
      .cart = velto::cart::CartEnv{.lock = b.cart_lock,
                                   .store = b.store,
                                   .session = b.session,
                                   .menu = menu_slot,
                                   .menu_sources = velto::menu::MenuSources{.store = b.store, .base_url = ""},
                                   .locale = "en",
                                   .device_id = [device] { return device; },
                                   .now = [now] { return now; }},
      .session = b.session.snapshot(),
      .locale = "en",
      .created_at = now,
      .lan_device_id = device,
      .clock_offset_ms = 0,
      .floor = velto::tables::FloorActor{.device_id = device, .now = now, .user_id = "90000000-0000-4000-8000-000000000001"},
      .now = [now] { return velto::DateTime::parse_rfc3339(now).value(); },
      .loyalty = std::nullopt,
      .request_sync = {},
      .lan_notice = {}};
}

// Takes out the sales, items and day counters a run added.
void remove_added(Bench& b, const std::vector<std::string>& keys) {
  auto locked = b.store.store_lock();
  auto tx = velto::sqlite::Transaction::begin(locked.conn()).value();
  for (const std::string& k : keys) {
    must(locked.conn().execute("DELETE FROM ledger_orders WHERE okey=?1", k).has_value(), "clean order");
    must(locked.conn().execute("DELETE FROM outbox WHERE id=?1", k).has_value(), "clean item");
  }
  must(locked.conn().execute("DELETE FROM kv WHERE k GLOB 'ref_seq:*'").has_value(), "clean kv");
  must(velto::cart::clear_cart_state(velto::cart::cart_conn(locked), "").has_value(), "clean cart");
  must(tx.commit().has_value(), "clean commit");
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("orders");
  for (int orders : {1'000, 100'000}) b->Arg(orders);
}

void BM_charge(benchmark::State& state) {
  Bench& b = bench_of(state.range(0));
  checkout::CheckoutInput input;
  input.payment_method_id = kCash;
  input.tendered_minor = 10000;
  std::vector<std::string> keys;
  for (auto _ : state) {
    state.PauseTiming();
    fill_cart(b.cart_lock, b.store);
    state.ResumeTiming();
    auto receipt = checkout::create_order_from_cart(context_of(b), std::nullopt, input);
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
  fill_cart(b.cart_lock, b.store);
  checkout::CheckoutInput input;
  input.payment_method_id = kCash;
  input.tendered_minor = 10000;
  const auto first = checkout::create_order_from_cart(context_of(b), std::nullopt, input);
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
    fill_cart(b.cart_lock, b.store);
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
    must(velto::cart::clear_cart_state(velto::cart::cart_conn(locked), "").has_value(), "cart reset");
    must(tx.commit().has_value(), "commit");
    keys.push_back(key);
  }
  state.SetItemsProcessed(state.iterations());
  remove_added(b, keys);
}
BENCHMARK(BM_append_local_order)->Apply(sizes);

}  // namespace
