#include "core/menu/shared_menu.h"

#include "core/menu/catalog_keys.h"
#include "core/menu/catalog_list.h"
#include "core/menu/catalog_pricing.h"
#include "core/menu/image_cache.h"
#include "core/store/store.h"

namespace velto::menu {

namespace {

void fill_picture_paths(std::vector<MenuItemView>& items, const MenuSources& sources) {
  const auto hashes = sources.picture_hashes ? sources.picture_hashes() : std::unordered_map<std::string, std::string>{};
  for (MenuItemView& item : items) {
    item.image_path = std::nullopt;
    if (auto hash = hashes.find(item.id); hash != hashes.end() && sources.asset_path) {
      item.image_path = sources.asset_path(hash->second);
    }
    if (!item.image_path && item.image_url) item.image_path = image_cache_lookup(sources.images_dir, *item.image_url);
    for (RecipeStepView& step : item.recipe_steps) {
      step.image_path = step.image_url
                            ? image_cache_lookup(sources.images_dir, absolute_asset_url(sources.base_url, *step.image_url))
                            : std::nullopt;
    }
  }
}

Result<std::vector<CategoryView>> load_category_views(store::Store& store, std::string_view locale) {
  auto text = store.kv_get(catalog_key::categories);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return std::vector<CategoryView>{};
  auto categories = read_categories(**text);
  if (!categories) return std::unexpected(std::move(categories.error()));
  return category_views(*categories, locale);
}

}  // namespace

std::string absolute_asset_url(std::string_view base_url, std::string_view text) {
  if (text.starts_with("http://") || text.starts_with("https://")) return std::string(text);
  while (base_url.ends_with('/')) base_url.remove_suffix(1);
  std::string out(base_url);
  out += text;
  return out;
}

Result<SharedMenu> build_shared_menu(std::string locale, const MenuSources& sources) {
  SharedMenu menu;
  auto item_elements = load_catalog_list(sources.store, catalog_key::menu_items);
  if (!item_elements) return std::unexpected(std::move(item_elements.error()));
  menu.items = menu_items_from(*item_elements, locale);
  fill_picture_paths(menu.items, sources);

  auto categories = load_category_views(sources.store, locale);
  if (!categories) return std::unexpected(std::move(categories.error()));
  menu.categories = std::move(*categories);

  auto addon_elements = load_catalog_list(sources.store, catalog_key::addons);
  if (!addon_elements) return std::unexpected(std::move(addon_elements.error()));
  const std::vector<FullAddon> addons = addon_items_from(*addon_elements);
  menu.addons.reserve(addons.size());
  for (const FullAddon& addon : addons) menu.addons.push_back(addon_item_view(addon, locale));
  menu.addon_ingredient_slugs = addon_ingredient_index(addons);

  CatalogPricing pricing = catalog_pricing_from(*item_elements, *addon_elements);
  menu.item_pricing = std::move(pricing.item_pricing);
  menu.option_pricing = std::move(pricing.option_pricing);
  menu.locale = std::move(locale);
  return menu;
}

Result<std::shared_ptr<const SharedMenu>> load_menu_items(MenuSlot& slot, std::string_view locale,
                                                          const MenuSources& sources) {
  MenuSlot::Found found = slot.find(locale);
  if (found.menu) return std::move(found.menu);
  auto built = build_shared_menu(std::string(locale), sources);
  if (!built) return std::unexpected(std::move(built.error()));
  auto menu = std::make_shared<const SharedMenu>(std::move(*built));
  slot.store(menu, found.generation);  // not stored when invalidated meanwhile; the caller still gets it
  return menu;
}

}  // namespace velto::menu
