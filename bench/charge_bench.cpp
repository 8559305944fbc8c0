// A charge as the sell screen takes it: checkout::create_order_from_cart with the core's own charge
// context (wiring/charge_wiring.h) of a walk-in cart of three lines added by
// cart::add_item_to_cart from a generated menu of 100 items (testing/generated_catalog.h), on
// ledgers of 1,000, 100,000 and 1,000,000 sales (ledger_seed.h) whose current till is this
// terminal's.
//
// The charge does everything a sale does on this terminal: the session and till checks, the
// customer, the catalog read and the methods offered, the staff drinks' re-pricing, the cart read,
// the bill, the request, the day's number, the projection and receipt snapshot, the item and row,
// the held order and the cart's reset, all in one transaction. The cart is refilled by three taps
// between charges with the timer paused; the sync kick after the sale is left out (it would reach
// for the server).
//
// Beside it the floor: the rows the same charge writes, by bare SQL on prepared statements in one
// IMMEDIATE transaction on the same store: the queued item, the order row, its payment leg, the
// day counter and the cart's entries set to their empty values, each entry written only when its
// value changes (the charge's own `WHERE v IS NOT excluded.v`: of the twelve reset entries a sale
// changes one, the cart's lines, and only that one passes the kv triggers). The rows are those of a model charge, written
// again under a new key, day number and order reference per sale. What a run adds is removed after
// it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "bench/ledger_seed.h"
#include "core/cart/add_item.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_keys.h"
#include "core/checkout/create_order.h"
#include "core/core.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/till/current_till.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/charge_wiring.h"
#include "testing/generated_catalog.h"

namespace {

using velto::Core;
using velto::bench::must;
namespace checkout = velto::checkout;

constexpr const char* kBranch = "b0000000-0000-4000-8000-000000000009";
constexpr const char* kTeller = "90000000-0000-4000-8000-000000000001";

struct Bench {
  std::shared_ptr<Core> core;
  std::string cash;  // the catalog's cash method
};

// One core per ledger size on its kept store file, the generated catalog in its kv table, signed
// in to the branch, the ledger's open till this terminal's current till.
Bench& bench_of(std::int64_t orders) {
  static std::map<std::int64_t, Bench> open;
  Bench& b = open[orders];
  if (b.core) return b;
  const velto::bench::LedgerShape shape{static_cast<int>(orders), 500};
  auto c = velto::core_new(
      velto::VeltoConfig{"https://api.example.invalid", "prod", velto::bench::ledger_store(shape), "en", "1.0.0"});
  must(c.has_value(), "core_new");
  velto::store::Store& store = (*c)->store();
  velto::testing::CatalogShape menu;
  menu.items = 100;
  menu.modifier_groups = 100;
  menu.combos = 10;
  const auto catalog = velto::testing::generate_catalog(menu);
  must(store.kv_set_batch(catalog.entries()).has_value(), "catalog");
  must(store.kv_set("till:active_user", "bench-teller").has_value() &&
           store.kv_set(velto::till::device_till_key("bench-teller"), velto::bench::current_till(shape)).has_value(),
       "till");
  must(store.kv_set("branch_code", "BR1").has_value() && store.kv_set("branch_tz", "Africa/Cairo").has_value() &&
           store.kv_set("device_code", "K7Q").has_value(),
       "branch");
  velto::session::SessionState state;
  state.snapshot.user_id = kTeller;
  state.snapshot.display_name = "Mona";
  state.snapshot.branch_id = kBranch;
  state.snapshot.tax_rate = 0.14;
  (*c)->session().set(std::move(state));
  const velto::json::Value methods = velto::json::parse(catalog.payment_methods).value();
  b.cash = *(*methods.as_array())[0].find("id")->as_string();
  b.core = std::move(*c);
  return b;
}

// Three taps on the sell screen: three menu items, one unit each.
void fill_cart(Core& core) {
  const velto::cart::CartEnv env = velto::cart_env(core);
  for (std::size_t i = 0; i < 3; ++i) {
    must(velto::cart::add_item_to_cart(env, "", velto::testing::item_id(i), "", 0).has_value(), "tap");
  }
}

checkout::ChargeContext context_of(Core& core) {
  checkout::ChargeContext context = velto::charge_context(core);
  return context;
}

checkout::CheckoutInput cash_input(const Bench& b) {
  checkout::CheckoutInput input;
  input.payment_method_id = b.cash;
  input.tendered_minor = 100'000;
  return input;
}

// Takes out the sales, items, legs and day counters a run added, and empties the cart.
void remove_added(Core& core, const std::vector<std::string>& keys) {
  auto locked = core.store().store_lock();
  auto tx = velto::sqlite::Transaction::begin(locked.conn()).value();
  for (const std::string& k : keys) {
    must(locked.conn().execute("DELETE FROM ledger_payments WHERE okey=?1", k).has_value(), "clean legs");
    must(locked.conn().execute("DELETE FROM ledger_orders WHERE okey=?1", k).has_value(), "clean order");
    must(locked.conn().execute("DELETE FROM outbox WHERE id=?1", k).has_value(), "clean item");
  }
  must(locked.conn().execute("DELETE FROM kv WHERE k GLOB 'ref_seq:*'").has_value(), "clean kv");
  must(velto::cart::clear_cart_state(velto::cart::cart_conn(locked), "").has_value(), "clean cart");
  must(tx.commit().has_value(), "clean commit");
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("orders");
  for (int orders : {1'000, 100'000, 1'000'000}) b->Arg(orders);
  b->Unit(benchmark::kMicrosecond);
}

// The timed work of one sale, apart so that an instruction count can take it alone (the taps
// between sales run with the timer paused, which callgrind does not see).
[[gnu::noinline]] std::string charge_once(Core& core, const checkout::CheckoutInput& input) {
  auto receipt = checkout::create_order_from_cart(context_of(core), std::nullopt, input);
  must(receipt.has_value(), "charge");
  return std::move(receipt->receipt.local_order_id);
}

void BM_charge(benchmark::State& state) {
  Bench& b = bench_of(state.range(0));
  const checkout::CheckoutInput input = cash_input(b);
  std::vector<std::string> keys;
  for (auto _ : state) {
    state.PauseTiming();
    fill_cart(*b.core);
    state.ResumeTiming();
    keys.push_back(charge_once(*b.core, input));
  }
  state.SetItemsProcessed(state.iterations());
  remove_added(*b.core, keys);
}
BENCHMARK(BM_charge)->Apply(sizes);

// A statement prepared once, bound and stepped per row.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) {
    must(sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK, "prepare");
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }
  void bind_text(int i, const std::string& text) const {
    sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  void run() const {
    must(sqlite3_step(stmt_) == SQLITE_DONE, "step");
    sqlite3_reset(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// The columns and values of one row a model charge wrote, to be inserted again by a bare INSERT
// under another key: every text holding the model's key gets the new key in its place (same
// length), at the offsets found once.
class RowCopy {
 public:
  RowCopy(sqlite3* db, const std::string& table, const std::string& where, const std::string& key,
          const std::vector<std::string>& skip) {
    Statement read(db, "SELECT * FROM " + table + " WHERE " + where);
    sqlite3_bind_text(read.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    must(sqlite3_step(read.get()) == SQLITE_ROW, "model row");
    std::string columns;
    std::string places;
    for (int i = 0; i < sqlite3_column_count(read.get()); ++i) {
      const std::string name = sqlite3_column_name(read.get(), i);
      if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
      Column c{name, sqlite3_column_type(read.get(), i), sqlite3_column_int64(read.get(), i), {}, {}};
      if (c.type == SQLITE_TEXT) {
        c.text = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), i));
        for (auto at = c.text.find(key); at != std::string::npos; at = c.text.find(key, at + 1)) c.key_at.push_back(at);
      }
      columns += (columns.empty() ? "" : ",") + name;
      places += (places.empty() ? "?" : ",?") + std::to_string(columns_.size() + 1);
      columns_.push_back(std::move(c));
    }
    insert_ = std::make_unique<Statement>(db, "INSERT INTO " + table + "(" + columns + ") VALUES(" + places + ")");
  }

  // The index (from 1) of a column, to bind in place of its model value after bind_all.
  int index_of(const std::string& name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].name == name) return static_cast<int>(i + 1);
    }
    must(false, "column");
    return 0;
  }

  // Binds every column with `key` in place of the model's key; the texts are kept until the next call.
  const Statement& bind_all(const std::string& key) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      Column& c = columns_[i];
      const int at = static_cast<int>(i + 1);
      switch (c.type) {
        case SQLITE_INTEGER: sqlite3_bind_int64(insert_->get(), at, c.integer); break;
        case SQLITE_TEXT:
          for (std::size_t pos : c.key_at) std::memcpy(c.text.data() + pos, key.data(), key.size());
          insert_->bind_text(at, c.text);
          break;
        default: sqlite3_bind_null(insert_->get(), at);
      }
    }
    return *insert_;
  }

 private:
  struct Column {
    std::string name;
    int type;
    std::int64_t integer;
    std::string text;
    std::vector<std::size_t> key_at;
  };
  std::vector<Column> columns_;
  std::unique_ptr<Statement> insert_;
};

// The floor's statements and the model charge's rows, on the store's connection (SQLite
// serializes its use; the rows are written under the store lock).
struct BareSale {
  BareSale(sqlite3* db, const std::string& model)
      : item(db, "outbox", "id=?1", model, {"seq"}),
        order(db, "ledger_orders", "okey=?1", model, {}),
        leg(db, "ledger_payments", "okey=?1", model, {}),
        kv_write(db,
                 "INSERT INTO kv(k, v, updated_at) VALUES(?1, ?2, ?3) "
                 "ON CONFLICT(k) DO UPDATE SET v=excluded.v, updated_at=excluded.updated_at"),
        kv_reset(db,
                 "INSERT INTO kv(k, v, updated_at) VALUES(?1, ?2, ?3) "
                 "ON CONFLICT(k) DO UPDATE SET v=excluded.v, updated_at=excluded.updated_at WHERE v IS NOT excluded.v"),
        begin(db, "BEGIN IMMEDIATE"),
        commit(db, "COMMIT"),
        ref_at(order.index_of("order_ref")),
        number_at(order.index_of("order_number")) {
    for (const auto& r : velto::cart::kResetValues) cart_reset.emplace_back(r.entry, r.value);
  }

  RowCopy item, order, leg;
  Statement kv_write, kv_reset, begin, commit;
  int ref_at, number_at;
  std::vector<std::pair<std::string, std::string>> cart_reset;
  std::string day_key;
  std::string ref_stem;
  std::int64_t number = 0;
  std::string stamp = "2024-07-15T12:00:00Z";
  std::mt19937_64 random{std::random_device{}()};
};

// The rows of one sale under a new random key (as the charge's: keys in sequence would land in
// one index page), day number and order reference; returns the key.
[[gnu::noinline]] std::string write_bare_sale(BareSale& f) {
  char key[48];
  const std::uint64_t hi = f.random(), lo = f.random();
  std::snprintf(key, sizeof key, "%08llx-%04llx-4%03llx-8%03llx-%012llx", static_cast<unsigned long long>(hi >> 32),
                static_cast<unsigned long long>((hi >> 16) & 0xffff), static_cast<unsigned long long>(hi & 0xfff),
                static_cast<unsigned long long>(lo >> 52), static_cast<unsigned long long>(lo & 0xffffffffffffULL));
  std::string k(key, 36);
  ++f.number;
  const std::string n = std::to_string(f.number);
  const std::string order_ref = f.ref_stem + n;
  f.begin.run();
  f.item.bind_all(k).run();
  const Statement& row = f.order.bind_all(k);
  row.bind_text(f.ref_at, order_ref);
  sqlite3_bind_int64(row.get(), f.number_at, f.number);
  row.run();
  f.leg.bind_all(k).run();
  f.kv_write.bind_text(1, f.day_key);
  f.kv_write.bind_text(2, n);
  f.kv_write.bind_text(3, f.stamp);
  f.kv_write.run();
  for (const auto& [entry, value] : f.cart_reset) {
    f.kv_reset.bind_text(1, entry);
    f.kv_reset.bind_text(2, value);
    f.kv_reset.bind_text(3, f.stamp);
    f.kv_reset.run();
  }
  f.commit.run();
  return k;
}

// The floor of the same sale (see the top of this file).
void BM_bare_sale_rows(benchmark::State& state) {
  Bench& b = bench_of(state.range(0));
  fill_cart(*b.core);
  const std::string model = charge_once(*b.core, cash_input(b));
  std::vector<std::string> keys{model};
  velto::store::Store& store = b.core->store();
  std::unique_ptr<BareSale> floor;
  {
    auto locked = store.store_lock();
    auto& conn = locked.conn();
    floor = std::make_unique<BareSale>(conn.raw(), model);
    must(conn.query_one<std::int64_t>("SELECT COUNT(*) FROM ledger_payments WHERE okey=?1", model).value() == 1,
         "one leg");
    floor->day_key = conn.query_one<std::string>("SELECT k FROM kv WHERE k GLOB 'ref_seq:*'").value();
    const std::string ref =
        conn.query_one<std::string>("SELECT order_ref FROM ledger_orders WHERE okey=?1", model).value();
    floor->ref_stem = ref.substr(0, ref.rfind('-') + 1);
    floor->number = conn.query_one<std::int64_t>("SELECT order_number FROM ledger_orders WHERE okey=?1", model).value();
  }
  for (auto _ : state) {
    state.PauseTiming();
    fill_cart(*b.core);
    state.ResumeTiming();
    auto locked = store.store_lock();
    keys.push_back(write_bare_sale(*floor));
  }
  floor.reset();
  state.SetItemsProcessed(state.iterations());
  remove_added(*b.core, keys);
}
BENCHMARK(BM_bare_sale_rows)->Apply(sizes);

}  // namespace
