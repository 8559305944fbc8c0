#include "core/catalog_lists.h"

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

Result<std::vector<menu::CategoryView>> list_categories(Core& core) {
  auto menu = load_menu_items(core);
  if (!menu) return std::unexpected(std::move(menu.error()));
  return (*menu)->categories;
}

Result<std::vector<menu::MenuItemView>> list_menu_items(Core& core) {
  auto menu = load_menu_items(core);
  if (!menu) return std::unexpected(std::move(menu.error()));
  return menu::sellable_menu_items((*menu)->items, nullptr);
}

Result<std::vector<menu::AddonItemView>> list_addon_items(Core& core) {
  auto menu = load_menu_items(core);
  if (!menu) return std::unexpected(std::move(menu.error()));
  return (*menu)->addons;
}

}  // namespace velto
