/*
 * Filters the menu by copying what may be sold now; the kind is tested first, so `combo_sellable`
 * is asked only about combos and other items pass without it.
 */
#include "core/combos/sellable_menu_items.h"

#include <algorithm>

namespace velto::combos {

bool has_combo_items(std::span<const menu::MenuItemView> items) {
  return std::any_of(items.begin(), items.end(), [](const menu::MenuItemView& i) { return i.kind == "combo"; });
}

std::vector<menu::MenuItemView> sellable_menu_items(const ComboMenu& menu, const SellContext& context) {
  std::vector<menu::MenuItemView> out;
  out.reserve(menu.menu.items.size());
  for (const menu::MenuItemView& item : menu.menu.items) {
    if (item.kind != "combo" || combo_sellable(menu, item, context)) out.push_back(item);
  }
  return out;
}

}  // namespace velto::combos
