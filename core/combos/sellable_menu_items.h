// sellable_menu_items: the menu items that may be offered now, copied in the menu's order.
//
// An item whose kind is not exactly "combo" goes on unchanged. A combo item goes on only when
// combo_sellable says it can be sold in `context` (its definition and catalog item found, and no
// reason against it). has_combo_items tells a caller whether the list needs the sale's context at
// all, so a menu without combos is listed without reading it. Pure.
#pragma once

#include <span>
#include <vector>

#include "core/combos/combo_model.h"
#include "core/combos/sell_context.h"
#include "core/menu/menu_item_view.h"

namespace velto::combos {

bool has_combo_items(std::span<const menu::MenuItemView> items);

// The items of `menu.menu`, judged against the combo definitions and meal references `menu` gives.
std::vector<menu::MenuItemView> sellable_menu_items(const ComboMenu& menu, const SellContext& context);

}  // namespace velto::combos
