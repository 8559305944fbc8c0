/*
 * Checks add-on listing at three levels: hand-built contexts with exact expected views, the
 * one-option pricing against the full-list pricing, and look-up by item id on the café catalog.
 * The first level uses small local builders, and the other two use the shared fixture menus.
 */
#include "core/recipe/item_addon_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/recipe/item_config_test_fixture.h"

namespace velto::recipe {
namespace {

std::vector<ItemAddonView> views_of(const std::vector<menu::AddonItemView>& addons, const rules::ItemContext& item) {
  return item_addon_views(item, addons);
}

// A tea that prices its extra shot at 1000 for itself; the catalog's own price of the shot is 300.
rules::ItemContext tea() {
  rules::ItemContext c;
  c.item.id = "tea";
  c.item.sizes = {{"one_size", 450, true, std::nullopt}};
  rules::OptionView shot;
  shot.id = "shot";
  shot.name = "Shot";
  shot.kind = "extra";
  shot.price = 1000;
  c.options = {shot};
  return c;
}

rules::ItemContext twice_priced_shot() {
  rules::ItemContext c = tea();
  // Copying an element of the vector into itself is allowed, even when push_back reallocates.
  c.options.push_back(c.options.front());
  // The second view has the same id but price 9, so an expected 1000 shows that the first view was
  // used.
  c.options.back().price = 9;
  return c;
}

TEST(ItemAddonViewTest, ListsActiveAddonsPricedForTheItemInCatalogOrder) {
  const menu::AddonItemView shot{"shot", "Shot", "extra", 300, true, {}};
  const menu::AddonItemView honey{"honey", "Honey", "sweet", 6000, true, {}};  // the item cannot price it
  const menu::AddonItemView cream{"cream", "Cream", "extra", 50, false, {}};
  struct Case {
    const char* name;
    rules::ItemContext item;
    std::vector<menu::AddonItemView> addons;
    std::vector<ItemAddonView> want;
  };
  const std::vector<Case> cases = {
      {"configured price, else own price",
       tea(),
       {shot, cream, honey},
       {{"shot", "Shot", "extra", 1000}, {"honey", "Honey", "sweet", 6000}}},
      {"an item that prices nothing lists own prices",
       rules::ItemContext{},
       {honey, shot},
       {{"honey", "Honey", "sweet", 6000}, {"shot", "Shot", "extra", 300}}},
      {"inactive add-ons are never listed", tea(), {cream}, {}},
      {"the first option view of an id prices it", twice_priced_shot(), {shot}, {{"shot", "Shot", "extra", 1000}}},
      {"no add-ons", tea(), {}, {}},
  };
  // The case name is printed on a mismatch, which tells the table rows apart.
  for (const Case& c : cases) EXPECT_EQ(views_of(c.addons, c.item), c.want) << c.name;
}

TEST(ItemAddonViewTest, PricingEachAddonAloneMatchesPricingAgainstTheWholeList) {
  // One menu has no delivered pricing and the other has it for the latte and oat milk, so both
  // ways of building rule inputs are covered.
  for (const menu::SharedMenu& menu : {test::cafe_menu(), test::cafe_menu_current()}) {
    const rules::ItemContext inputs = build_rule_inputs(menu, menu.items.front(), menu.addons);
    std::vector<ItemAddonView> whole;
    for (const menu::AddonItemView& a : menu.addons) {
      // The step gets the full inputs here, which makes `whole` the reference that the narrowed
      // contexts must reproduce, order included.
      if (auto v = item_addon_view_step(a, inputs)) whole.push_back(std::move(*v));
    }
    EXPECT_EQ(item_addon_views(inputs, menu.addons), whole);
    // Oat milk is priced against the whole milk it replaces: 500 in the older form, 450 delivered.
    EXPECT_EQ(whole[1].price_minor, menu.option_pricing.empty() ? 500 : 450);
  }
}

TEST(ItemAddonViewTest, AMenuItemsAddonsAreFoundByItsExactId) {
  const menu::SharedMenu menu = test::cafe_menu_current();
  auto latte = list_item_addons(menu, "latte");
  ASSERT_TRUE(latte) << latte.error().display();
  // The fixture has seven add-ons, one of them inactive. The size is asserted before indexing, so
  // a short list stops the test here.
  ASSERT_EQ(latte->size(), 6u);  // the inactive cream is left out
  EXPECT_EQ((*latte)[1], (ItemAddonView{"oat", "Oat milk", "milk_type", 450}));  // priced for the latte
  const VeltoError unknown = VeltoError::validation("item", "unknown item");
  // "Latte" is the item's display name; its id is "latte", so neither names nor other letter case
  // match.
  EXPECT_EQ(list_item_addons(menu, "Latte").error(), unknown);
  EXPECT_EQ(list_item_addons(menu, "oat").error(), unknown);  // an add-on is no menu item
  EXPECT_EQ(list_item_addons(menu::SharedMenu{}, "latte").error(), unknown);
}

}  // namespace
}  // namespace velto::recipe
