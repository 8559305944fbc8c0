/*
 * Checks that the menu list follows the clock: a combo with a daily time window is listed while
 * the branch's time lies inside the window and is left out otherwise. The test stores a generated
 * catalog, gives one combo a window, drops the cached view, then moves the fixture's clock and
 * counts the combos after each move.
 */
#include "core/catalog_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "base/json/json.h"
#include "core/core_test_fixture.h"
#include "core/menu/catalog_keys.h"
#include "core/menu/menu_slot.h"
#include "testing/generated_catalog.h"

namespace velto {
namespace {

class CatalogListsTest : public test::CoreFixture {};

std::size_t combo_count(const std::vector<menu::MenuItemView>& items) {
  return static_cast<std::size_t>(
      std::count_if(items.begin(), items.end(), [](const menu::MenuItemView& i) { return i.kind == "combo"; }));
}

TEST_F(CatalogListsTest, AComboLeavesTheListWhenItsWindowClosesAndComesBackWhenItOpens) {
  const auto catalog = testing::generate_catalog({.items = 20, .modifier_groups = 4, .combos = 3, .categories = 4,
                                                  .addons = 6, .deals = 0, .discounts = 0});
  ASSERT_TRUE(core->store().kv_set_batch(catalog.entries()));
  // The first combo sells only from 11:00 to 13:00 branch time (the clock starts at 12:00 in Cairo).
  json::Value items = json::parse(catalog.menu_items).value();
  for (json::Value& row : *items.as_array()) {
    const json::Value* kind = row.find("kind");
    if (kind == nullptr || kind->as_string() == nullptr || *kind->as_string() != "combo") continue;
    row["combo"]["windows"] = json::Array{json::Object::from_members({{"starts_at", "11:00"}, {"ends_at", "13:00"}})};
    break;
  }
  std::string text;
  json::Writer(text).value(items);
  ASSERT_TRUE(core->store().kv_set(menu::catalog_key::menu_items, text));
  // The changed row went straight into the store, so the cached view is dropped by hand. The clock
  // moves below do no such thing: there the list has to change with time alone.
  menu::invalidate_catalog_view(core->menu());

  EXPECT_EQ(combo_count(list_menu_items(*core).value()), 3u);
  // 12:00 plus 2 hours is 14:00, past the 13:00 end, so 3 combos become 2.
  clock.advance(std::chrono::hours(2));
  EXPECT_EQ(combo_count(list_menu_items(*core).value()), 2u);
  // With 22 hours more the clock has moved 24 in all: it is 12:00 again, one day later, and the
  // window is open.
  clock.advance(std::chrono::hours(22));
  EXPECT_EQ(combo_count(list_menu_items(*core).value()), 3u);
}

}  // namespace
}  // namespace velto
