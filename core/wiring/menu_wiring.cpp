#include "core/wiring/menu_wiring.h"

#include <cstdint>
#include <optional>
#include <stop_token>

#include "base/thread_priority.h"
#include "core/assets/asset_store.h"
#include "core/combos/combo_model.h"
#include "core/combos/combo_sheet.h"
#include "core/combos/sellable_menu_items.h"
#include "core/core.h"
#include "core/menu/menu_image_refs.h"
#include "core/menu/menu_slot.h"
#include "core/store/names.h"
#include "core/store/store.h"
#include "core/waste/waste_lists.h"
#include "core/wiring/pull_wiring.h"

namespace velto {

namespace {

std::optional<std::string> sale_branch(Core& core) {
  auto branch = core.session_branch_id();
  return branch ? std::optional<std::string>(std::move(*branch)) : std::nullopt;
}

}  // namespace

namespace {

// What the screens' first reads of a new menu would otherwise make on the UI's thread: the waste
// sheet's folded names and the combo sheets' rule inputs and add-on groups; left once `stop` is
// asked (the load then stores nothing).
void prepare_for_screens(const std::shared_ptr<const menu::SharedMenu>& menu, const std::stop_token& stop) {
  const menu::SharedMenu& shared = *menu;
  waste::fold_item_names(menu);
  combos::prepare_combo_details(combos::ComboMenu{shared, shared.combos, shared.meal_refs}, stop);
}

}  // namespace

menu::MenuSources menu_sources(Core& core) {
  return menu::MenuSources{.store = core.store(),
                           .base_url = core.config().base_url,
                           .images_dir = core.images_dir(),
                           .picture_hashes = [&core] { return menu::menu_image_refs(core.store(), sale_branch(core)); },
                           .asset_path = [&core](std::string_view hash) -> std::optional<std::string> {
                             auto dir = core_assets_dir(core);
                             if (!dir) return std::nullopt;
                             return assets::asset_local_path(core.store(), *dir, hash);
                           },
                           .prepare = [stop = core.ending()](const std::shared_ptr<const menu::SharedMenu>& menu) {
                             prepare_for_screens(menu, stop);
                           },
                           .may_build = true,
                           .stop = core.ending()};
}

Result<std::shared_ptr<const menu::SharedMenu>> load_menu_items(Core& core) {
  return menu::load_menu_items(core.menu(), core.current_locale(), menu_sources(core));
}

Result<void> prepare_menu_for_screens(Core& core) {
  // A build through menu_sources prepares its menu before storing it: loading it is enough.
  auto menu = load_menu_items(core);
  if (!menu) return std::unexpected(std::move(menu.error()));
  return {};
}

void ensure_menu_built(Core& core) {
  const std::string locale = core.current_locale();
  menu::MenuSlot& slot = core.menu();
  if (menu::built_menu(slot, locale) != nullptr) return;
  const std::optional<std::uint64_t> generation = slot.request_build(locale);
  if (!generation) return;
  std::weak_ptr<Core> weak = core.self_ref();
  const bool spawned = core.spawn_task("velto-menu", [weak, locale, generation = *generation](std::stop_token) {
    idle_this_thread();  // the thread ends with the build
    const auto core = weak.lock();
    if (!core) return;
    // Built here, or by a screen's list whose build this joined: the quick calls that were told it
    // is coming may ask again. A failure is left to the screens' next read, which meets it and
    // shows it. A catalog change meanwhile leaves this build: the quick calls after the change
    // asked for the new one.
    menu::MenuSources sources = menu_sources(*core);
    sources.leave_when_superseded = true;
    const bool built = menu::load_menu_items(core->menu(), locale, sources).has_value();
    core->menu().request_done(locale, generation);
    if (built) core->store().publish_view_change(store::view::menu);
  });
  if (!spawned) slot.request_done(locale, *generation);
}

std::shared_ptr<const menu::SharedMenu> menu_for_sync(Core& core) {
  auto menu = menu::built_menu(core.menu(), core.current_locale());
  if (menu == nullptr) ensure_menu_built(core);
  return menu;
}

void switch_locale(Core& core, std::string locale) {
  core.set_locale(std::move(locale));
  // Only while the screens read menus: a start's first setting of the language builds nothing.
  if (core.menu().current() != nullptr) ensure_menu_built(core);
}

combos::SellContext load_sell_context(Core& core, std::span<const menu::ComboDef> combos) {
  return combos::load_sell_context(core.store(), core.now_with_clock_skew(), sale_branch(core), combos);
}

combos::SellContext load_sell_context(Core& core, const menu::SharedMenu& menu) {
  return combos::load_sell_context(core.store(), core.now_with_clock_skew(), sale_branch(core), menu);
}

Result<std::vector<menu::CategoryView>> list_categories(Core& core) {
  auto menu = load_menu_items(core);
  if (!menu) return std::unexpected(std::move(menu.error()));
  return (*menu)->categories;
}

Result<std::vector<menu::MenuItemView>> list_menu_items(Core& core) {
  auto menu = load_menu_items(core);
  if (!menu) return std::unexpected(std::move(menu.error()));
  const menu::SharedMenu& shared = **menu;
  if (!combos::has_combo_items(shared.items)) return shared.items;
  // Combos are judged against the sale's moment: the shared menu's definitions, the context once per list.
  return combos::sellable_menu_items(combos::ComboMenu{shared, shared.combos, shared.meal_refs},
                                     load_sell_context(core, shared));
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
