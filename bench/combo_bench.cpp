// The combo sheet's hot paths on the generated catalog (2,000 items, 300 modifier groups, 100 combos;
// testing/generated_catalog.h), each menu built once in a store file:
//   - combo_quote of a complete three-slot draft (the picks resolved against the menu, priced by
//     the combo rules, the picks' modifier-group needs), beside rules::validate_combo on the same
//     picks already prepared (the rules' own work);
//   - combo_detail of a combo whose first slot offers 50 items, with 50 and with 500 menu add-ons:
//     the time per candidate should not grow faster than the add-ons do.
// (list_menu_items with every combo judged sits in menu_list_bench.)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_store.h"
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

// combo_detail of combo 0, whose first slot offers 50 items; the argument is the menu's add-ons.
void BM_ComboDetail(benchmark::State& state) {
  static MenuOnFile with_50;
  static MenuOnFile with_500;
  const auto addons = static_cast<std::size_t>(state.range(0));
  MenuOnFile& m = addons == 50 ? with_50 : with_500;
  if (!m.core) {
    velto::testing::CatalogShape shape;
    shape.addons = addons;
    shape.first_slot_choices = 50;
    m = open_menu("combo_detail_" + std::to_string(addons) + ".db", shape);
  }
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

}  // namespace
