// Tests only: one small burger menu with a meal combo, as the combo code reads it.
//
// Items: burger (mains, 5000), fries (sides, 1500), cola (drinks, sizes S 1000 and L 1400),
// water (drinks, 500), an inactive tea (drinks), and the combo item "meal" (8000). The meal's
// slots: Main (burger), Side (fries), Drink (any drink, S included, L for 300 more). Burger and
// fries carry meal references to the meal.
#pragma once

#include <string>
#include <vector>

#include "core/combos/combo_model.h"
#include "core/menu/shared_menu.h"
#include "core/text/catalog.h"

namespace velto::combos::test {

inline menu::MenuItemView menu_item(std::string id, std::string name, std::string category, std::int64_t price,
                                    bool active = true) {
  menu::MenuItemView item;
  item.id = std::move(id);
  item.name = std::move(name);
  item.category_id = std::move(category);
  item.base_price_minor = price;
  item.is_active = active;
  item.kind = "item";
  return item;
}

inline menu::SharedMenu burger_menu() {
  menu::SharedMenu m;
  m.locale = "en";
  menu::MenuItemView cola = menu_item("cola", "Cola", "drinks", 1000);
  cola.sizes = {{"cs", "S", 1000, true}, {"cl", "L", 1400, true}};
  menu::MenuItemView meal = menu_item("meal", "Burger meal", "combos", 8000);
  meal.kind = "combo";
  meal.description = "A burger, fries and a drink";
  m.items = {menu_item("burger", "Burger", "mains", 5000), menu_item("fries", "Fries", "sides", 1500), cola,
             menu_item("water", "Water", "drinks", 500), menu_item("tea", "Tea", "drinks", 700, false), meal};
  return m;
}

inline rules::ComboChoice item_choice(std::string item_id, std::int64_t sort = 0) {
  rules::ComboChoice c;
  c.menu_item_id = std::move(item_id);
  c.sort = sort;
  return c;
}

inline menu::ComboSlotDef slot(std::string id, std::string name, std::vector<rules::ComboChoice> choices,
                               std::int64_t min = 1, std::int64_t max = 1) {
  menu::ComboSlotDef s;
  s.id = std::move(id);
  s.name = std::move(name);
  s.choices = std::move(choices);
  s.min = min;
  s.max = max;
  for (const auto& c : s.choices) {
    if (c.menu_item_id) s.choice_names.emplace_back(*c.menu_item_id, *c.menu_item_id + " (listed)");
  }
  return s;
}

inline menu::ComboDef meal_combo() {
  rules::ComboChoice drinks;
  drinks.category_id = "drinks";
  drinks.included_size_label = "S";
  drinks.size_surcharges = {{"L", 300}};
  menu::ComboDef d;
  d.id = "meal";
  d.name = "Burger meal";
  d.slots = {slot("main", "Main", {item_choice("burger")}), slot("side", "Side", {item_choice("fries")}),
             slot("drink", "Drink", {drinks})};
  return d;
}

struct BurgerMenu {
  menu::SharedMenu menu = burger_menu();
  std::vector<menu::ComboDef> combos = {meal_combo()};
  menu::MealRefs meal_refs = {{"burger", {"meal", "main"}}, {"fries", {"meal", "side"}}};

  ComboMenu view() const { return ComboMenu{menu, combos, meal_refs}; }
};

// A Wednesday noon at the branch, every channel on.
inline SellContext noon() { return SellContext{"2026-12-16", "12:00:00", "b1", rules::Sell{}}; }

}  // namespace velto::combos::test
