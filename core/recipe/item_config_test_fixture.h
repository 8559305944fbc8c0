// Tests only: one small café catalog as the menu holds it, for the item configuration's tests.
//
// Add-ons in menu order: whole milk and oat milk ("milk_type", each 0.2 l of its milk), house
// beans ("coffee_type", 9 g), an extra shot ("extra", 9 g of coffee, no category), extra milk
// ("extra", 50 ml of milk without an ingredient id, category "milk"), vanilla ("syrup") and an
// inactive cream ("extra"). The latte (base price 3000) has sizes S (inactive), M and L, recipe
// rows for L and S (milk, 0.3 l / 0.2 l) and one row for every size (18 g of espresso beans),
// the active optional field Sugar (5 g) and an inactive Ice.
#pragma once

#include <string>
#include <vector>

#include "core/menu/addon_item_view.h"
#include "core/menu/full_addon.h"
#include "core/menu/menu_item_view.h"
#include "core/menu/shared_menu.h"
#include "core/recipe/rule_inputs.h"

namespace velto::recipe::test {

inline menu::AddonItemView addon(std::string id, std::string name, std::string type, std::int64_t price,
                                 std::vector<menu::AddonIngredientView> ingredients, bool active = true) {
  return {std::move(id), std::move(name), std::move(type), price, active, std::move(ingredients)};
}

inline std::vector<menu::AddonItemView> cafe_addons() {
  return {
      addon("milk", "Whole milk", "milk_type", 0, {{"Milk", "l", "ing-milk", 0.2}}),
      addon("oat", "Oat milk", "milk_type", 500, {{"Oat milk", "l", "ing-oat", 0.2}}),
      addon("beans", "House beans", "coffee_type", 0, {{"Espresso beans", "g", "ing-bean", 9}}),
      addon("shot", "Extra shot", "extra", 400, {{"Coffee", "g", "ing-coffee", 9}}),
      addon("more-milk", "Extra milk", "extra", 200, {{"Milk", "ml", std::nullopt, 50}}),
      addon("vanilla", "Vanilla", "syrup", 300, {}),
      addon("cream", "Cream", "extra", 100, {}, false),
  };
}

// The menu's ingredient categories per add-on: extra milk's one ingredient is milk.
inline menu::AddonIngredientIndex cafe_categories() {
  return {{"milk", {std::string("milk")}}, {"oat", {std::string("milk")}}, {"more-milk", {std::string("milk")}},
          {"shot", {std::nullopt}}};
}

inline menu::MenuItemView latte() {
  menu::MenuItemView item;
  item.id = "latte";
  item.name = "Latte";
  item.base_price_minor = 3000;
  item.is_active = true;
  item.kind = "item";
  item.sizes = {{"s", "S", 2500, false}, {"m", "M", 3000, true}, {"l", "L", 3500, true}};
  item.recipe_lines = {
      {"Espresso beans", 18, "g", "ing-bean", "coffee_bean", std::nullopt},
      {"Milk", 0.3, "l", "ing-milk", "milk", "L"},
      {"Milk", 0.2, "l", "ing-milk", "milk", "S"},
  };
  item.optional_fields = {{"sugar", "Sugar", 0, true, "Sugar", "g", 5.0, std::nullopt},
                          {"ice", "Ice", 50, false, "Ice", "g", 30.0, std::nullopt}};
  return item;
}

// The catalog in its older form: no delivered view at all.
inline menu::SharedMenu cafe_menu() {
  menu::SharedMenu m;
  m.locale = "en";
  m.items = {latte()};
  m.addons = cafe_addons();
  m.addon_ingredient_slugs = cafe_categories();
  return m;
}

// The current form: the catalog delivers the latte's view (one base, the milk, whose candidates
// are whole milk and an add-on the menu does not have) and oat milk's view at 450.
inline menu::SharedMenu cafe_menu_current() {
  menu::SharedMenu m = cafe_menu();
  rules::ItemView view;
  view.id = "latte";
  view.sizes = {{"M", 3000, true, std::nullopt}, {"L", 3600, true, std::nullopt}};
  view.default_recipe_size = "M";
  view.recipe = {{"M", "milk", "ing-milk"}, {"L", "milk", "ing-milk"}};
  view.bases = {{"ing-milk",
                 {{"milk", "Milk (delivered)", "other", 7, "g1", std::nullopt},
                  {"ghost", "Ghost", "milk_type", 5, std::nullopt, std::nullopt}}}};
  m.item_pricing.emplace("latte", view);
  rules::OptionView oat;
  oat.id = "oat";
  oat.name = "Oat milk";
  oat.kind = "milk_type";
  oat.price = 450;
  oat.ingredients = {{"ing-oat", "Oat milk", "l"}};
  m.option_pricing.emplace("oat", oat);
  return m;
}

// The rule inputs of an item of the older catalog.
inline rules::ItemContext legacy_inputs(const menu::MenuItemView& item, const std::vector<menu::AddonItemView>& addons) {
  return build_rule_inputs(menu::SharedMenu{}, item, addons);
}

}  // namespace velto::recipe::test
