/*
 * Filters in one pass, testing the kind first and the judge's presence next, so an empty
 * std::function is never called.
 */
#include "core/menu/sellable_menu_items.h"

namespace velto::menu {

std::vector<MenuItemView> sellable_menu_items(std::span<const MenuItemView> items, const ComboSellable& combo_sellable) {
  std::vector<MenuItemView> out;
  out.reserve(items.size());
  for (const MenuItemView& item : items) {
    if (item.kind != "combo" || (combo_sellable && combo_sellable(item))) out.push_back(item);
  }
  return out;
}

}  // namespace velto::menu
