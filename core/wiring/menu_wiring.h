// The shared menu of a core and the catalog lists the UI asks for.
//
// load_menu_items gives the slot's menu of the core's current display locale, building it when
// the slot is empty or holds another locale's (core/menu/shared_menu.h), or joining its build under
// way. The lists are copies of
// its fields: categories in display order, add-on items in stored order, and the menu items that
// may be offered now (combos::sellable_menu_items) in stored order. The discount list reads its own
// entry at every call. Each fails exactly when the
// menu cannot be built, with that error (list_item_addons also on an item the menu lacks). Any
// thread may call them. The screens call list_categories, list_menu_items and list_addon_items off
// the UI's thread: one that builds the menu makes the combo sheets' groups and the waste list's
// names with it (as prepare_menu_for_screens), so that the UI thread's first reads find them made.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/combos/sell_context.h"
#include "core/menu/discount_presets.h"
#include "core/menu/shared_menu.h"
#include "core/recipe/item_addon_view.h"

namespace velto {

class Core;

// The store, base URL and image cache of `core` as a menu build reads them; a build through them
// makes what the screens' first reads of it need before it stores the menu.
menu::MenuSources menu_sources(Core& core);

Result<std::shared_ptr<const menu::SharedMenu>> load_menu_items(Core& core);
// load_menu_items, for a thread other than the UI's once a new catalog is stored: the menu is
// built with what the screens' first reads would otherwise make on the UI's thread (the combo
// sheets' rule inputs and add-on groups, combos::prepare_combo_details; the waste sheet's folded
// names, waste::fold_item_names); fails as load_menu_items does.
Result<void> prepare_menu_for_screens(Core& core);
// When the current locale's menu is not built, a task of the core builds it (once, however often
// this is asked meanwhile; a build already under way is joined), prepares it for the screens and
// stores it, then publishes the view "menu", the quick calls' sign to ask again. Returns at once.
void ensure_menu_built(Core& core);
// The current locale's built menu for a quick call on the UI's thread; null, after starting
// ensure_menu_built, when it is not built. Never builds and never waits.
std::shared_ptr<const menu::SharedMenu> menu_for_sync(Core& core);
// Sets the core's display locale. While the slot keeps a menu (the screens have been reading one)
// and none of this locale, ensure_menu_built starts its build at once: the screens' quick reads
// after a switch of language then find it built, or are told it is coming.
void switch_locale(Core& core, std::string locale);
// The sale's context now: the clock with the server skew in the branch zone, the signed-in
// branch (none when signed out or without one), the catalog's channel flags.
combos::SellContext load_sell_context(Core& core, std::span<const menu::ComboDef> combos);
// The same with the channel flags `menu` keeps.
combos::SellContext load_sell_context(Core& core, const menu::SharedMenu& menu);
Result<std::vector<menu::CategoryView>> list_categories(Core& core);
Result<std::vector<menu::MenuItemView>> list_menu_items(Core& core);
Result<std::vector<menu::AddonItemView>> list_addon_items(Core& core);
// The add-ons of the menu's item of that id, priced for it (recipe::list_item_addons).
Result<std::vector<recipe::ItemAddonView>> list_item_addons(Core& core, std::string_view item_id);
// The discount presets of "catalog:discounts" for the current locale (not part of the shared menu).
Result<std::vector<menu::DiscountView>> list_discounts(Core& core);

}  // namespace velto
