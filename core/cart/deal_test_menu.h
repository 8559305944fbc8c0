// Tests only: a menu with two deals. "Lunch": any 2 sandwiches (category "sandwiches": "sand",
// "wrap") for 1500. "Coffee pair": buy 1 coffee, the 2nd half price.
#pragma once

#include <utility>

#include "core/menu/shared_menu.h"

namespace velto::cart::test {

inline menu::SharedMenu deal_menu() {
  menu::SharedMenu m;
  m.locale = "en";
  for (const auto& [id, category] : {std::pair{"sand", "sandwiches"}, {"wrap", "sandwiches"}, {"coffee", "hot"}}) {
    menu::MenuItemView item;
    item.id = id;
    item.name = id;
    item.category_id = category;
    m.items.push_back(std::move(item));
  }
  rules::DealView lunch{.id = "lunch", .name = "Lunch", .kind = "n_for_price", .qty = 2, .price = 1500};
  lunch.pool = {rules::PoolEntry{.category_id = "sandwiches"}};
  rules::DealView pair{.id = "pair", .name = "Coffee pair", .kind = "buy_get", .qty = 1, .get_qty = 1,
                       .get_percent = 50};
  pair.pool = {rules::PoolEntry{.menu_item_id = "coffee"}};
  m.deals = {lunch, pair};
  return m;
}

}  // namespace velto::cart::test
