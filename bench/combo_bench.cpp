// The combo sheet's hot paths on the generated catalog (2,000 items, 300 modifier groups, 100 combos;
// testing/generated_catalog.h), each menu built once in a store file:
//   - combo_quote of a complete three-slot draft (the picks resolved against the menu, priced by
//     the combo rules, the picks' modifier-group needs), beside rules::validate_combo on the same
//     picks already prepared (the rules' own work);
//   - combo_detail of a combo whose first slot offers 50 items, with 50 and with 500 menu add-ons:
//     the time per candidate should not grow faster than the add-ons do; and the same on the first
//     read of a menu, which builds every candidate's add-on groups (shown, no goal);
//   - the bridge's combo_detail and meal_offer rows through core_dispatch_sync (the handle, the
//     shared menu's load, the call and the reply's encoding), beside the same calls made directly
//     on the core: the sheet binds them on every build, so they must answer within 2 ms.
// (list_menu_items with every combo judged sits in menu_list_bench.)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_store.h"
#include "core/bridge/codec.h"
#include "core/bridge/gen/api.h"
#include "core/bridge/handles.h"
#include "core/include/velto_core.h"
#include "core/wiring/menu_wiring.h"
#include "core/combos/combo_sheet.h"
#include "core/core.h"
#include "core/store/store.h"
#include "rules/combo.h"
#include "testing/generated_catalog.h"

namespace {

using velto::Core;

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

// A core on its own store file holding a catalog of `shape`, with its shared menu built.
struct MenuOnFile {
  std::shared_ptr<Core> core;
  std::shared_ptr<const velto::menu::SharedMenu> menu;

  velto::combos::ComboMenu combo_menu() const { return {*menu, menu->combos, menu->meal_refs}; }
};

MenuOnFile open_menu(const std::string& file, const velto::testing::CatalogShape& shape) {
  auto c = velto::core_new(velto::VeltoConfig{"https://api.example.invalid", "prod", velto::bench::bench_file(file),
                                              "en", "1.0.0"});
  must(c.has_value(), "core_new");
  must((*c)->store().kv_set_batch(velto::testing::generate_catalog(shape).entries()).has_value(), "catalog entries");
  auto menu = velto::load_menu_items(**c);
  must(menu.has_value(), "menu");
  return MenuOnFile{*c, *menu};
}

const MenuOnFile& standard_menu() {
  static const MenuOnFile made = open_menu("combo.db", velto::testing::CatalogShape{});
  return made;
}

// Combo 20: three slots of one pick each; its items (240-251) are active and have no modifier
// groups, so the draft is complete.
std::vector<velto::combos::ComboPickInput> three_slot_picks(const MenuOnFile& m, const std::string& combo_id) {
  const auto found = velto::combos::find_combo(m.combo_menu(), combo_id);
  must(found.has_value(), "combo");
  auto picks = velto::combos::default_combo_picks(found->definition, *m.menu, std::nullopt, true);
  must(picks.size() == 3, "three picks");
  return picks;
}

void BM_ComboQuote(benchmark::State& state) {
  const MenuOnFile& m = standard_menu();
  const std::string id = velto::testing::combo_id(20);
  const auto picks = three_slot_picks(m, id);
  const auto menu = m.combo_menu();
  {
    auto quote = velto::combos::combo_quote(menu, id, picks, 1, "en");
    must(quote.has_value() && quote->complete, "a complete quote");
  }
  for (auto _ : state) {
    auto quote = velto::combos::combo_quote(menu, id, picks, 1, "en");
    benchmark::DoNotOptimize(quote);
  }
}
BENCHMARK(BM_ComboQuote)->Unit(benchmark::kMicrosecond);

// Baseline: the combo rules on the same picks, resolved and priced beforehand.
void BM_ValidateComboPrepared(benchmark::State& state) {
  const MenuOnFile& m = standard_menu();
  const std::string id = velto::testing::combo_id(20);
  const auto picks = three_slot_picks(m, id);
  const auto found = velto::combos::find_combo(m.combo_menu(), id);
  auto priced = velto::combos::price_combo_picks(found->definition, found->item, *m.menu, picks);
  must(priced.has_value(), "priced picks");
  must(velto::rules::validate_combo(priced->model.rules, priced->picks, 1).has_value(), "valid picks");
  for (auto _ : state) {
    auto pricing = velto::rules::validate_combo(priced->model.rules, priced->picks, 1);
    benchmark::DoNotOptimize(pricing);
  }
}
BENCHMARK(BM_ValidateComboPrepared)->Unit(benchmark::kMicrosecond);

// The menu whose combo 0 offers 50 items in its first slot, with that many add-ons (50 or 500).
MenuOnFile& detail_menu(std::size_t addons) {
  static MenuOnFile with_50;
  static MenuOnFile with_500;
  MenuOnFile& m = addons == 50 ? with_50 : with_500;
  if (!m.core) {
    velto::testing::CatalogShape shape;
    shape.addons = addons;
    shape.first_slot_choices = 50;
    m = open_menu("combo_detail_" + std::to_string(addons) + ".db", shape);
  }
  return m;
}

// combo_detail of combo 0, whose first slot offers 50 items; the argument is the menu's add-ons.
void BM_ComboDetail(benchmark::State& state) {
  const auto addons = static_cast<std::size_t>(state.range(0));
  MenuOnFile& m = detail_menu(addons);
  const std::string id = velto::testing::combo_id(0);
  const auto menu = m.combo_menu();
  const auto context = velto::load_sell_context(*m.core, m.menu->combos);
  {
    auto detail = velto::combos::combo_detail(menu, id, context, "en");
    must(detail.has_value() && !detail->slots.empty() && detail->slots.front().choices.size() == 50,
         "a first slot of 50 choices");
  }
  for (auto _ : state) {
    auto detail = velto::combos::combo_detail(menu, id, context, "en");
    benchmark::DoNotOptimize(detail);
  }
  state.counters["addons"] = static_cast<double>(addons);
}
BENCHMARK(BM_ComboDetail)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// The same detail on a copy of the menu made with the timer paused: a copy keeps nothing, so every
// candidate's add-on groups are built over the whole add-on list, as on the first read after a
// catalog pull (and as every read did before the menu kept them).
void BM_ComboDetailFirstRead(benchmark::State& state) {
  const auto addons = static_cast<std::size_t>(state.range(0));
  MenuOnFile& m = detail_menu(addons);
  const std::string id = velto::testing::combo_id(0);
  const auto context = velto::load_sell_context(*m.core, m.menu->combos);
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = std::make_unique<velto::menu::SharedMenu>(*m.menu);
    state.ResumeTiming();
    auto detail = velto::combos::combo_detail({*fresh, fresh->combos, fresh->meal_refs}, id, context, "en");
    benchmark::DoNotOptimize(detail);
    state.PauseTiming();
    fresh.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ComboDetailFirstRead)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// The handle of a detail menu's core, made once per core.
std::uint64_t handle_of(std::size_t addons) {
  static std::uint64_t handles[2] = {0, 0};
  std::uint64_t& h = handles[addons == 50 ? 0 : 1];
  if (h == 0) h = velto::bridge::HandleTable::instance().add(detail_menu(addons).core);
  return h;
}

// One sync row through the entry point: the handle retained for the call, then the text argument.
void dispatch_sync(std::int32_t number, std::uint64_t handle, const std::string& text) {
  core_bridge_retain(handle);
  velto::bridge::Writer w;
  w.fixed(handle);
  w.text(text);
  const velto::bridge::Bytes args = w.take();
  VeltoReply reply = core_dispatch_sync(number, args.data(), static_cast<std::int32_t>(args.size()));
  benchmark::DoNotOptimize(reply.data);
  core_reply_free(reply.data, reply.len);
}

void BM_ComboDetailThroughSync(benchmark::State& state) {
  const auto addons = static_cast<std::size_t>(state.range(0));
  const std::uint64_t handle = handle_of(addons);
  must(velto::bridge::api::combo_detail(*detail_menu(addons).core, velto::testing::combo_id(0)).has_value(), "detail");
  for (auto _ : state) dispatch_sync(89, handle, velto::testing::combo_id(0));
}
BENCHMARK(BM_ComboDetailThroughSync)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// Baseline: the row's body called on the core, no entry point and no encoding.
void BM_ComboDetailDirect(benchmark::State& state) {
  Core& core = *detail_menu(static_cast<std::size_t>(state.range(0))).core;
  for (auto _ : state) {
    auto detail = velto::bridge::api::combo_detail(core, velto::testing::combo_id(0));
    benchmark::DoNotOptimize(detail);
  }
}
BENCHMARK(BM_ComboDetailDirect)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// The same menus with one combo, so that every tenth item's meal is combo 0 (the slot of 50
// choices, where items 10 to 40 are offered).
MenuOnFile& meal_menu(std::size_t addons) {
  static MenuOnFile with_50;
  static MenuOnFile with_500;
  MenuOnFile& m = addons == 50 ? with_50 : with_500;
  if (!m.core) {
    velto::testing::CatalogShape shape;
    shape.addons = addons;
    shape.first_slot_choices = 50;
    shape.combos = 1;
    m = open_menu("meal_offer_" + std::to_string(addons) + ".db", shape);
  }
  return m;
}

std::uint64_t meal_handle_of(std::size_t addons) {
  static std::uint64_t handles[2] = {0, 0};
  std::uint64_t& h = handles[addons == 50 ? 0 : 1];
  if (h == 0) h = velto::bridge::HandleTable::instance().add(meal_menu(addons).core);
  return h;
}

// meal_offer of item 10, whose meal is combo 0.
void BM_MealOfferThroughSync(benchmark::State& state) {
  const auto addons = static_cast<std::size_t>(state.range(0));
  const std::uint64_t handle = meal_handle_of(addons);
  must(velto::bridge::api::meal_offer(*meal_menu(addons).core, velto::testing::item_id(10)).has_value(), "offer");
  for (auto _ : state) dispatch_sync(193, handle, velto::testing::item_id(10));
}
BENCHMARK(BM_MealOfferThroughSync)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_MealOfferDirect(benchmark::State& state) {
  Core& core = *meal_menu(static_cast<std::size_t>(state.range(0))).core;
  for (auto _ : state) {
    auto offer = velto::bridge::api::meal_offer(core, velto::testing::item_id(10));
    benchmark::DoNotOptimize(offer);
  }
}
BENCHMARK(BM_MealOfferDirect)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
