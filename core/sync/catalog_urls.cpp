/*
 * Builds URL sets from the menu items held in the local store. Both functions load the items first
 * and give nullopt if that fails, so an empty set means that the items were read and nothing
 * qualified. A URL shared by several items appears once.
 */
#include "core/sync/catalog_urls.h"

#include "core/menu/menu_image_refs.h"
#include "core/menu/menu_item_view.h"
#include "core/menu/shared_menu.h"

namespace velto::sync {

std::optional<std::set<std::string>> catalog_image_urls(store::Store& store, std::string_view locale,
                                                        const std::optional<std::string>& branch_id) {
  auto items = menu::load_catalog_items(store, locale);
  if (!items) return std::nullopt;
  const auto bundled = menu::menu_image_refs(store, branch_id);
  std::set<std::string> urls;
  for (const menu::MenuItemView& item : *items) {
    if (item.image_url && !item.image_url->empty() && !bundled.contains(item.id)) urls.insert(*item.image_url);
  }
  // Two layers are unwrapped in order, the read itself and then the value; if either is missing,
  // the item pictures are still returned without the logo.
  if (auto logo = store.kv_get("org_logo_url"); logo && *logo && !(*logo)->empty()) urls.insert(**logo);
  return urls;
}

std::optional<std::set<std::string>> recipe_animation_urls(store::Store& store, std::string_view locale,
                                                           std::string_view base_url) {
  auto items = menu::load_catalog_items(store, locale);
  if (!items) return std::nullopt;
  std::set<std::string> urls;
  for (const menu::MenuItemView& item : *items) {
    for (const menu::RecipeStepView& step : item.recipe_steps) {
      // Resolved before the insert, so a relative and an absolute spelling of one file become a
      // single entry.
      if (step.image_url && !step.image_url->empty()) urls.insert(menu::absolute_asset_url(base_url, *step.image_url));
    }
  }
  return urls;
}

}  // namespace velto::sync
