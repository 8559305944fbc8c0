// A tap on the sell screen: adding a line to a 40-line walk-in cart (the deal refresh included:
// 5 of the catalog's 20 deals applied) and then `session_cart_totals`, on generated catalogs of
// 100 and 10,000 menu items (testing/generated_catalog.h), beside the least the same work costs:
// the rules' own work on that cart (`rules::price_bill` of its rows and `evaluate_deal` of each
// application) plus the bare kv read of its lines and the transactional write of their text.
// Two taps: one more unit of an item already in the cart (a merge), and an item not yet in it (a
// new 41st line, the common case; taken out again between taps with the timer paused).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/sqlite/transaction.h"
#include "bench/bench_store.h"
#include "core/cart/add_item.h"
#include "core/cart/cart_deals.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_totals.h"
#include "core/cart/line_changes.h"
#include "core/core.h"
#include "core/menu/shared_menu.h"
#include "core/session/session.h"
#include "core/store/kv.h"
#include "core/store/store.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/menu_wiring.h"
#include "testing/generated_catalog.h"

namespace {

using velto::Core;
namespace cart = velto::cart;

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

constexpr std::size_t kLines = 40;
constexpr std::size_t kApplied = 5;

// One core per menu size, its walk-in cart holding 40 lines (two of each of the 20 categories,
// quantity 2) with deals 0 to 4 applied.
Core& core_with_cart(std::size_t items) {
  static std::map<std::size_t, std::shared_ptr<Core>> cores;
  auto& slot = cores[items];
  if (slot) return *slot;
  velto::testing::CatalogShape shape;
  shape.items = items;
  shape.modifier_groups = std::min<std::size_t>(300, items);
  shape.combos = std::min<std::size_t>(100, items / 10);
  shape.deals = 20;
  const auto catalog = velto::testing::generate_catalog(shape);
  auto c = velto::core_new(velto::VeltoConfig{"https://api.example.invalid", "prod",
                                              velto::bench::bench_file("cart" + std::to_string(items) + ".db"), "en",
                                              "1.0.0"});
  must(c.has_value(), "core_new");
  must((*c)->store().kv_set_batch(catalog.entries()).has_value(), "catalog entries");
  velto::session::SessionState signed_in;
  signed_in.snapshot.user_id = "bench-teller";
  signed_in.snapshot.tax_rate = 0.14;
  signed_in.authz = velto::session::AuthzGrants{.capabilities = {"orders.deals.apply"}};
  (*c)->session().set(std::move(signed_in));
  const cart::CartEnv env = velto::cart_env(**c);
  for (std::size_t i = 0; i < kLines; ++i) {
    for (int unit = 0; unit < 2; ++unit) {
      must(cart::add_item_to_cart(env, "", velto::testing::item_id(i), "", 0).has_value(), "add line");
    }
  }
  auto menu = velto::menu::load_menu_items(env.menu, env.locale, env.menu_sources);
  must(menu.has_value(), "menu");
  for (std::size_t d = 0; d < kApplied; ++d) {
    must(cart::apply_deal_to_cart(env, "", (*menu)->deals[d].id).has_value(), "apply deal");
  }
  must(cart::load_cart_deals((*c)->store(), "").size() == kApplied, "applied deals");
  slot = *c;
  return *slot;
}

// The tap and the totals read after it; the lines' views, empty when either fails. Apart, so that
// an instruction count can take it alone (callgrind also sees what runs with the timer paused).
[[gnu::noinline]] std::vector<cart::CartLineView> add_then_totals(benchmark::State& state, const cart::CartEnv& env,
                                                                  const std::string& item) {
  auto views = cart::add_item_to_cart(env, "", item, "", 0);
  if (!views) state.SkipWithError(views.error().display().c_str());
  auto totals = cart::session_cart_totals(env, "");
  if (!totals) state.SkipWithError(totals.error().display().c_str());
  benchmark::DoNotOptimize(totals);
  return views ? std::move(*views) : std::vector<cart::CartLineView>{};
}

void BM_AddLineThenTotals(benchmark::State& state) {
  Core& c = core_with_cart(static_cast<std::size_t>(state.range(0)));
  const cart::CartEnv env = velto::cart_env(c);
  const std::string item = velto::testing::item_id(kLines - 1);  // in no applied deal
  for (auto _ : state) {
    auto views = add_then_totals(state, env, item);
    benchmark::DoNotOptimize(views);
  }
}
BENCHMARK(BM_AddLineThenTotals)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The floor's inputs for a cart whose lines after the tap are `after` (their text in the store's
// form): its rows, its deal inputs and each applied deal's selection, from the menu and the applied
// deals as they stand.
struct RulesFloor {
  std::vector<velto::rules::BillRow> rows;
  std::vector<velto::rules::DealInputLine> inputs;
  velto::rules::DealContext context;
  std::vector<const velto::rules::DealView*> deals;
  std::vector<std::vector<velto::rules::LineUnits>> selections;
};

RulesFloor rules_floor(Core& c, const std::vector<cart::StoredLine>& after) {
  const cart::CartEnv env = velto::cart_env(c);
  auto menu = velto::menu::load_menu_items(env.menu, env.locale, env.menu_sources);
  must(menu.has_value(), "menu");
  const auto apps = cart::load_cart_deals(c.store(), "");
  RulesFloor f;
  f.rows = cart::cart_line_totals(after, {}).value();
  std::vector<std::string> keys;
  for (const auto& l : after) keys.push_back(cart::cart_line_key(l));
  const auto dl = cart::deal_lines_of(after, keys);
  const auto catalog = cart::load_deal_catalog(env);
  f.inputs = cart::deal_input_lines(dl, **menu, {});
  f.context = cart::deal_context_for(catalog.sell, {});
  for (const auto& app : apps) {
    f.deals.push_back(cart::find_deal(**menu, app.deal_id));
    std::vector<velto::rules::LineUnits> sel;
    for (const auto& used : app.lines) {
      for (const auto& l : dl) {
        if (l.key == used.key) sel.push_back({l.position, used.units});
      }
    }
    f.selections.push_back(std::move(sel));
  }
  return f;
}

// The floor of one tap: the rules' work, then the lines' text read and `text` written in one
// transaction. False when the store fails.
[[gnu::noinline]] bool rules_and_bare_store(const RulesFloor& f, velto::store::Store& store, const std::string& text) {
  const velto::rules::BillInput input{.rows = f.rows};
  auto bill = velto::rules::price_bill(input);
  benchmark::DoNotOptimize(bill);
  for (std::size_t i = 0; i < f.deals.size(); ++i) {
    auto evaluation = velto::rules::evaluate_deal(*f.deals[i], f.inputs, f.selections[i], f.context);
    benchmark::DoNotOptimize(evaluation);
  }
  auto locked = store.store_lock();
  auto read = velto::store::kv_value_on(locked.conn(), "cart:lines");
  if (!read || !*read) return false;
  auto tx = velto::sqlite::Transaction::begin(locked.conn());
  if (!tx) return false;
  if (!velto::store::kv_set_on(locked.conn(), "cart:lines", text, velto::store::utc_stamp(locked.clock()))) {
    return false;
  }
  return tx->commit().has_value();
}

// Baseline: the same cart priced and its applications evaluated by the rules alone, its lines
// read from the kv table and written back in one transaction. The text written is the lines with
// one more unit of the added line, as after an addition (two texts of one length in turn): the
// store skips a write of the very bytes it holds, so writing the text read back would measure no
// write at all.
void BM_RulesAndBareStore(benchmark::State& state) {
  Core& c = core_with_cart(static_cast<std::size_t>(state.range(0)));
  auto deal_lines = c.store().kv_get("cart:lines").value();
  must(deal_lines.has_value(), "lines text");
  std::vector<cart::StoredLine> parsed = velto::json::from_json<std::vector<cart::StoredLine>>(*deal_lines).value();
  const RulesFloor floor = rules_floor(c, parsed);
  std::vector<cart::StoredLine> added = parsed;
  added.back().qty = added.back().qty % 2 == 0 ? added.back().qty + 1 : added.back().qty - 1;
  const std::string texts[2] = {*deal_lines, velto::json::to_json(added)};
  must(texts[0].size() == texts[1].size() && texts[0] != texts[1], "two texts of one length");
  std::size_t turn = 0;
  for (auto _ : state) {
    turn = 1 - turn;
    if (!rules_and_bare_store(floor, c.store(), texts[turn])) state.SkipWithError("store");
  }
}
BENCHMARK(BM_RulesAndBareStore)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The item a new line is made of: not in the cart, its category in no applied deal.
std::string new_line_item() { return velto::testing::item_id(kLines + 19); }

void BM_AddNewLineThenTotals(benchmark::State& state) {
  Core& c = core_with_cart(static_cast<std::size_t>(state.range(0)));
  const cart::CartEnv env = velto::cart_env(c);
  const std::string item = new_line_item();
  for (auto _ : state) {
    auto views = add_then_totals(state, env, item);
    state.PauseTiming();
    must(views.size() == kLines + 1, "a new line");
    must(cart::remove_cart_line(env, "", views.back().key).has_value(), "take the line out");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddNewLineThenTotals)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Baseline of the new line: the rules' work on the 41-line cart, its 40-line text read and the
// 41-line text written in one transaction; the 40-line text written back between taps with the
// timer paused. Both texts are the store's own, taken from one tap and its removal.
void BM_RulesAndBareStoreNewLine(benchmark::State& state) {
  Core& c = core_with_cart(static_cast<std::size_t>(state.range(0)));
  const cart::CartEnv env = velto::cart_env(c);
  const std::string before = c.store().kv_get("cart:lines").value().value();
  auto views = cart::add_item_to_cart(env, "", new_line_item(), "", 0);
  must(views && views->size() == kLines + 1, "a new line");
  const std::string after = c.store().kv_get("cart:lines").value().value();
  must(cart::remove_cart_line(env, "", views->back().key).has_value(), "take the line out");
  must(c.store().kv_get("cart:lines").value().value() == before, "the cart as it was");
  const RulesFloor floor = rules_floor(c, velto::json::from_json<std::vector<cart::StoredLine>>(after).value());
  for (auto _ : state) {
    if (!rules_and_bare_store(floor, c.store(), after)) state.SkipWithError("store");
    state.PauseTiming();
    must(c.store().kv_set("cart:lines", before).has_value(), "the 40 lines back");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RulesAndBareStoreNewLine)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
