/*
 * Answers the catalog's list requests for a Core. The lists drawn from the menu start with
 * load_menu_items, pass its error on unchanged, and otherwise copy or derive their rows from the
 * shared menu. Item lists that hold combos also need a sell context, built from the store, the
 * skew-corrected time and the session's branch. Discounts skip the shared menu and go through the
 * store.
 */
#include "core/catalog_lists.h"

#include <algorithm>

#include "core/combos/combo_model.h"
#include "core/core.h"
#include "core/menu/sellable_menu_items.h"

namespace velto {

menu::MenuSources menu_sources(Core& core) {
  return menu::MenuSources{.store = core.store(),
                           .base_url = core.config().base_url,
                           .images_dir = core.images_dir(),
                           .picture_hashes = nullptr,
                           .asset_path = nullptr};
}

Result<std::shared_ptr<const menu::SharedMenu>> load_menu_items(Core& core) {
  return menu::load_menu_items(core.menu(), core.current_locale(), menu_sources(core));
}

namespace {

// Having no branch gives nullopt rather than an error, so a sell context is still built without
// one.
std::optional<std::string> sale_branch(Core& core) {
  auto branch = core.session_branch_id();
  return branch ? std::optional<std::string>(std::move(*branch)) : std::nullopt;
}

}  // namespace

combos::SellContext load_sell_context(Core& core, std::span<const menu::ComboDef> combos) {
  return combos::load_sell_context(core.store(), core.now_with_clock_skew(), sale_branch(core), combos);
}

combos::SellContext load_sell_context(Core& core, const menu::SharedMenu& menu) {
  return combos::load_sell_context(core.store(), core.now_with_clock_skew(), sale_branch(core), menu);
}

Result<std::vector<menu::CategoryView>> list_categories(Core& core) {
  auto menu = load_menu_items(core);
  if (!menu) return std::unexpected(std::move(menu.error()));
  // Returns a copy, because the loaded menu is shared and const.
  return (*menu)->categories;
}

Result<std::vector<menu::MenuItemView>> list_menu_items(Core& core) {
  auto menu = load_menu_items(core);
  if (!menu) return std::unexpected(std::move(menu.error()));
  const auto& items = (*menu)->items;
  // Without a combo there is nothing to judge, so the null predicate also spares loading a sell
  // context.
  if (std::none_of(items.begin(), items.end(), [](const menu::MenuItemView& i) { return i.kind == "combo"; })) {
    return menu::sellable_menu_items(items, nullptr);
  }
  // Combos are judged against the sale's moment: the shared menu's definitions, the context once per list.
  const menu::SharedMenu& shared = **menu;
  // `shared` points into the menu owned by the local `menu`, which has to stay alive until the
  // filtering below is done.
  const combos::ComboMenu combo_menu{shared, shared.combos, shared.meal_refs};
  // Loaded once, outside the predicate, so that all combos in one list are judged at the same
  // moment.
  const combos::SellContext context = load_sell_context(core, shared);
  return menu::sellable_menu_items(items, [&](const menu::MenuItemView& combo) {
    return combos::combo_sellable(combo_menu, combo, context);
  });
}

Result<std::vector<menu::AddonItemView>> list_addon_items(Core& core) {
  auto menu = load_menu_items(core);
  if (!menu) return std::unexpected(std::move(menu.error()));
  return (*menu)->addons;
}

Result<std::vector<recipe::ItemAddonView>> list_item_addons(Core& core, std::string_view item_id) {
  auto menu = load_menu_items(core);
  if (!menu) return std::unexpected(std::move(menu.error()));
  return recipe::list_item_addons(**menu, item_id);
}

}  // namespace velto

namespace velto {

Result<std::vector<menu::DiscountView>> list_discounts(Core& core) {
  return menu::list_discounts_core(core.store(), core.current_locale());
}

}  // namespace velto
