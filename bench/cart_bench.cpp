// The cart on every tap: a 40-line cart in a store file, with generated menus of 100 and 10,000
// items (testing/generated_catalog.h), the shared menu already built.
//   - add_item_to_cart of a menu item already in the cart (a merge: the cart stays 40 lines),
//     then the cart's lines read back with their views (what the screen asks for next);
//   - beside the bare work: the lines entry read, parsed into StoredLine records, written back in
//     one IMMEDIATE transaction, then read and parsed again.
// Goal: at most 2x the bare work, and flat in the size of the menu.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "bench/bench_store.h"
#include "bench/ledger_seed.h"
#include "core/cart/add_item.h"
#include "core/cart/cart_lines.h"
#include "core/wiring/menu_wiring.h"
#include "core/core.h"
#include "core/store/kv.h"
#include "core/wiring/cart_wiring.h"
#include "core/store/store.h"
#include "testing/generated_catalog.h"

namespace {

using velto::Core;
using velto::bench::must;

constexpr int kCartLines = 40;

// One core per menu size, its store holding the generated catalog and a 40-line walk-in cart.
Core& core_with_menu(std::size_t items) {
  static std::map<std::size_t, std::shared_ptr<Core>> cores;
  auto& slot = cores[items];
  if (!slot) {
    auto c = velto::core_new(velto::VeltoConfig{"https://api.example.invalid", "prod",
                                                velto::bench::bench_file("cart-" + std::to_string(items) + ".db"), "en",
                                                "1.0.0"});
    must(c.has_value(), "core_new");
    velto::testing::CatalogShape shape;
    shape.items = items;
    shape.modifier_groups = std::min<std::size_t>(shape.modifier_groups, items);
    must((*c)->store().kv_set_batch(velto::testing::generate_catalog(shape).entries()).has_value(), "catalog");
    must(velto::load_menu_items(**c).has_value(), "menu");
    const velto::cart::CartEnv env = velto::cart_env(**c);
    for (int i = 0; i < kCartLines; ++i) {
      must(velto::cart::add_item_to_cart(env, "", velto::testing::item_id(i), "x", 100).has_value(), "seed line");
    }
    slot = *c;
  }
  return *slot;
}

void BM_AddItemThenReadLines(benchmark::State& state) {
  Core& core = core_with_menu(static_cast<std::size_t>(state.range(0)));
  const velto::cart::CartEnv env = velto::cart_env(core);
  const std::string item = velto::testing::item_id(7);
  for (auto _ : state) {
    auto added = velto::cart::add_item_to_cart(env, "", item, "x", 100);
    must(added.has_value() && added->size() == kCartLines, "add");
    auto lines = velto::cart::load_cart_lines(core.store(), "");
    must(lines.has_value(), "lines");
    auto views = velto::cart::cart_line_views(*lines);
    benchmark::DoNotOptimize(views);
  }
}
BENCHMARK(BM_AddItemThenReadLines)->ArgName("menu_items")->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Baseline: the least an addition and the read after it cost on this cart.
void BM_BareLinesReadParseWrite(benchmark::State& state) {
  Core& core = core_with_menu(static_cast<std::size_t>(state.range(0)));
  velto::store::Store& store = core.store();
  for (auto _ : state) {
    {
      auto locked = store.store_lock();
      auto tx = velto::sqlite::Transaction::begin(locked.conn(), velto::sqlite::Transaction::Kind::immediate);
      must(tx.has_value(), "begin");
      auto text = velto::store::kv_value_on(locked.conn(), "cart:lines");
      must(text && *text, "read");
      auto lines = velto::json::from_json<std::vector<velto::cart::StoredLine>>(**text);
      must(lines.has_value(), "parse");
      const std::string out = velto::json::to_json(*lines);
      must(velto::store::kv_set_on(locked.conn(), "cart:lines", out, velto::store::utc_stamp(locked.clock())).has_value(),
           "write");
      must(tx->commit().has_value(), "commit");
    }
    auto text = store.kv_get("cart:lines");
    must(text && *text, "read again");
    auto lines = velto::json::from_json<std::vector<velto::cart::StoredLine>>(**text);
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_BareLinesReadParseWrite)->ArgName("menu_items")->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace
