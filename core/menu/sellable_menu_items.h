// sellable_menu_items: the menu items that may be offered now, copied in input order.
//
// An item whose kind is not exactly "combo" goes on unchanged. A combo item goes on only when
// `combo_sellable` says it can be sold now (its definition and catalog item found, and no reason
// against it in the current sell context); without that judge every combo item is left out. Pure.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "core/menu/menu_item_view.h"

namespace velto::menu {

using ComboSellable = std::function<bool(const MenuItemView& combo_item)>;

std::vector<MenuItemView> sellable_menu_items(std::span<const MenuItemView> items, const ComboSellable& combo_sellable);

}  // namespace velto::menu
