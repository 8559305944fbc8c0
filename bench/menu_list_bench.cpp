// The menu list the sell screen asks for, on the generated catalog (2,000 items, 300 modifier
// groups, 100 combos; testing/generated_catalog.h) in a store file:
//   - list_menu_items right after invalidate_catalog_view: the whole shared menu is built from the
//     cached entries, beside parsing the same entry texts into json::Value (the least a build must
//     read);
//   - list_menu_items again with the menu stored: a locale compare, a reference and the copy of
//     the listed items, beside a bare copy of the menu's items.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "bench/bench_store.h"
#include "core/wiring/menu_wiring.h"
#include "core/core.h"
#include "core/store/store.h"
#include "testing/generated_catalog.h"

namespace {

using velto::Core;

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

const velto::testing::GeneratedCatalog& catalog() {
  static const velto::testing::GeneratedCatalog generated = velto::testing::generate_catalog();
  return generated;
}

// One core on a store file holding the generated catalog.
Core& core() {
  static const std::shared_ptr<Core> made = [] {
    auto c = velto::core_new(
        velto::VeltoConfig{"https://api.example.invalid", "prod", velto::bench::bench_file("menu.db"), "en", "1.0.0"});
    must(c.has_value(), "core_new");
    must((*c)->store().kv_set_batch(catalog().entries()).has_value(), "catalog entries");
    return *c;
  }();
  return *made;
}

void BM_ListMenuItemsAfterInvalidation(benchmark::State& state) {
  Core& c = core();
  for (auto _ : state) {
    velto::menu::invalidate_catalog_view(c.menu());
    auto items = velto::list_menu_items(c);
    if (!items) state.SkipWithError(items.error().display().c_str());
    benchmark::DoNotOptimize(items);
  }
}
BENCHMARK(BM_ListMenuItemsAfterInvalidation)->Unit(benchmark::kMillisecond);

// Baseline: the entries a build reads, parsed into generic trees.
void BM_ParseCatalogEntries(benchmark::State& state) {
  const auto& cat = catalog();
  const std::string* texts[] = {&cat.menu_items, &cat.categories, &cat.addons, &cat.unified, &cat.deals};
  for (auto _ : state) {
    for (const std::string* text : texts) {
      auto value = velto::json::parse(*text);
      if (!value) state.SkipWithError("parse failed");
      benchmark::DoNotOptimize(value);
    }
  }
}
BENCHMARK(BM_ParseCatalogEntries)->Unit(benchmark::kMillisecond);

void BM_ListMenuItemsRepeated(benchmark::State& state) {
  Core& c = core();
  must(velto::list_menu_items(c).has_value(), "first list");
  for (auto _ : state) {
    auto items = velto::list_menu_items(c);
    if (!items) state.SkipWithError(items.error().display().c_str());
    benchmark::DoNotOptimize(items);
  }
}
BENCHMARK(BM_ListMenuItemsRepeated)->Unit(benchmark::kMicrosecond);

// Baseline: a bare copy of the stored menu's items.
void BM_CopyMenuItems(benchmark::State& state) {
  const auto menu = velto::load_menu_items(core());
  must(menu.has_value(), "menu");
  for (auto _ : state) {
    std::vector<velto::menu::MenuItemView> copy = (*menu)->items;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyMenuItems)->Unit(benchmark::kMicrosecond);

}  // namespace
