// SharedMenu: the core's immutable in-memory menu of one display locale, read from the cached
// catalog lists, and load_menu_items, which hands it out.
//
// load_menu_items returns the slot's menu when it was built for the locale; otherwise it builds
// one without holding the slot's lock, stores it (unless the slot was invalidated meanwhile; see
// menu_slot.h) and returns it. A failed build stores nothing. The build, in order (each step's
// failure ends it with that error):
//    1. "catalog:menu_items" read and parsed once: the items (menu_item_view.h) and item pricing;
//    2. each item's `image_path`: the asset bundle's file for the item's picture hash when the
//       picture source knows one, else the image cache's copy of its `image_url` as stored; each
//       recipe step's: the image cache's copy of absolute_asset_url(its `image_url`);
//    3. "catalog:categories" (category_view.h): a store failure or an unreadable text fails the
//       whole build, so every list fails alike until the entry is rewritten;
//    4. "catalog:addons" read and parsed once: add-on views, the ingredient index, option pricing.
// A store failure or a text that is no JSON array fails steps 1 and 4 (internal "json: ..."); a
// missing entry is an empty list. Nothing in a built menu changes afterwards, so any number of
// threads read it without a lock.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "core/menu/addon_item_view.h"
#include "core/menu/category_view.h"
#include "core/menu/full_addon.h"
#include "core/menu/menu_item_view.h"
#include "core/menu/menu_slot.h"
#include "rules/catalog.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

struct SharedMenu {
  std::string locale;  // the display locale it was built for; the slot's key
  std::vector<MenuItemView> items;
  std::vector<CategoryView> categories;  // not deleted, in display order
  std::vector<AddonItemView> addons;     // in stored order
  AddonIngredientIndex addon_ingredient_slugs;
  std::unordered_map<std::string, rules::ItemView> item_pricing;
  std::unordered_map<std::string, rules::OptionView> option_pricing;
};

// Where a build finds what is not in the catalog lists.
struct MenuSources {
  store::Store& store;
  std::string_view base_url;  // the configured API base URL
  std::optional<std::filesystem::path> images_dir;  // the image cache; none: no cached pictures
  // Synced menu item id to the content hash of its picture in the asset bundle; empty (or not
  // given) when there is no bundle, no signed-in branch or the query failed.
  std::function<std::unordered_map<std::string, std::string>()> picture_hashes;
  // The local file of the bundle's asset with that hash, or none.
  std::function<std::optional<std::string>(std::string_view hash)> asset_path;
};

Result<SharedMenu> build_shared_menu(std::string locale, const MenuSources& sources);
Result<std::shared_ptr<const SharedMenu>> load_menu_items(MenuSlot& slot, std::string_view locale,
                                                          const MenuSources& sources);

// `text` unchanged when it begins with "http://" or "https://" (as written); otherwise the base
// URL without its trailing "/" characters, directly followed by `text`.
std::string absolute_asset_url(std::string_view base_url, std::string_view text);

}  // namespace velto::menu
