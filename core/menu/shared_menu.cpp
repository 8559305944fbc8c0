#include "core/menu/shared_menu.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <system_error>
#include <unordered_set>

#include "base/json/error.h"
#include "base/json/reader.h"
#include "core/menu/catalog_keys.h"
#include "core/menu/catalog_list.h"
#include "core/menu/catalog_pricing.h"
#include "core/menu/deal_definitions.h"
#include "core/menu/image_cache.h"
#include "core/menu/menu_slot.h"
#include "core/menu/unified_catalog.h"
#include "core/store/store.h"

namespace velto::menu {

namespace {

// The image cache's files, listed once per build: a build looks up thousands of pictures, and a
// missing folder or an empty one then costs no look-up at all.
class CachedPictures {
 public:
  explicit CachedPictures(const std::optional<std::filesystem::path>& dir) {
    if (!dir) return;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code type_ec;
      if (it->is_regular_file(type_ec)) names_.insert(it->path().filename().string());
    }
    dir_ = *dir;
  }

  std::optional<std::string> path_of(std::string_view url) const {
    if (names_.empty()) return std::nullopt;
    std::string name = image_cache_name(url);
    if (!names_.contains(name)) return std::nullopt;
    return (dir_ / name).string();
  }

 private:
  std::filesystem::path dir_;
  std::unordered_set<std::string> names_;
};

void fill_picture_paths(std::vector<MenuItemView>& items, const MenuSources& sources) {
  const auto hashes = sources.picture_hashes ? sources.picture_hashes() : std::unordered_map<std::string, std::string>{};
  const CachedPictures cached(sources.images_dir);
  for (MenuItemView& item : items) {
    item.image_path = std::nullopt;
    if (auto hash = hashes.find(item.id); hash != hashes.end() && sources.asset_path) {
      item.image_path = sources.asset_path(hash->second);  // a look-up in the store
      sources.store.let_waiters_in();
    }
    if (!item.image_path && item.image_url) item.image_path = cached.path_of(*item.image_url);
    for (RecipeStepView& step : item.recipe_steps) {
      step.image_path = step.image_url ? cached.path_of(absolute_asset_url(sources.base_url, *step.image_url))
                                       : std::nullopt;
    }
  }
}

// Whether a row can give a combo or a meal reference: an object row that is a combo or carries a
// meal, and every row in array form. Reading the others as combo rows would find nothing in them.
bool may_hold_combo_or_meal(const json::Value& row) {
  if (!row.is_object()) return true;
  const json::Value* kind = row.find("kind");
  if (kind != nullptr && kind->as_string() != nullptr && *kind->as_string() == "combo") return true;
  const json::Value* meal = row.find("meal");
  return meal != nullptr && !meal->is_null();
}

// What a build takes from "catalog:menu_items", read in one pass: each element is parsed, read
// by every reader that needs it and dropped, so the whole parsed list is never held.
struct ItemEntryPass {
  std::vector<MenuItemView> items;
  std::vector<WireComboRow> combo_rows;
  std::unordered_map<std::string, rules::ItemView> item_pricing;
};

// A build watching its slot asks it every kSupersededStride items of the list.
constexpr std::size_t kSupersededStride = 64;

// The slot a build watches and the generation it was begun for (no slot: no catalog change to
// leave for), and the core's end.
struct Watched {
  const MenuSlot* slot = nullptr;
  std::uint64_t generation = 0;
  std::stop_token stop;
  // Why the build leaves now, if it does.
  std::optional<VeltoError> left() const {
    if (stop.stop_requested()) return menu_stopped();
    if (slot != nullptr && slot->superseded(generation)) return menu_superseded();
    return std::nullopt;
  }
};

Result<ItemEntryPass> read_item_entry(store::Store& store, std::string_view locale, const Watched& watched) {
  auto text = store.kv_read_apart(key::menu_items);
  if (!text) return std::unexpected(std::move(text.error()));
  ItemEntryPass pass;
  if (!*text) return pass;
  std::size_t count = 0;
  std::optional<VeltoError> left;
  auto read = json::for_each_json_value(**text, [&](json::Value&& element) {
    if (auto view = menu_item_of(element, locale)) pass.items.push_back(std::move(*view));
    add_item_pricing(pass.item_pricing, element);
    if (may_hold_combo_or_meal(element)) {
      for (WireComboRow& row : read_combo_rows(std::span(&element, 1))) pass.combo_rows.push_back(std::move(row));
    }
    if (++count % kSupersededStride == 0) left = watched.left();
    return !left;
  });
  if (!read) return std::unexpected(json::to_velto_error(read.error()));
  if (left) return fail(std::move(*left));
  return pass;
}

// Items the document names with an empty group list lose their add-on slots (an entry of the id
// with groups does not prevent it); items it does not name keep theirs.
void empty_slots_named_without_groups(std::vector<MenuItemView>& items, const UnifiedDoc& doc) {
  std::unordered_set<std::string_view> without_groups;
  for (const UnifiedItem& entry : doc.items) {
    if (entry.modifier_groups.empty()) without_groups.insert(entry.id);
  }
  if (without_groups.empty()) return;
  for (MenuItemView& item : items) {
    if (without_groups.contains(item.id)) item.addon_slots.clear();
  }
}

Result<std::vector<CategoryView>> load_category_views(store::Store& store, std::string_view locale) {
  auto text = store.kv_read_apart(key::categories);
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

Result<SharedMenu> build_shared_menu(std::string locale, const MenuSources& sources, const MenuSlot* slot,
                                     std::uint64_t generation) {
  const Watched watched{slot, generation, sources.stop};
  if (sources.stop.stop_requested()) return fail(menu_stopped());
  // A build runs off the UI's thread. It reads the catalog's entries beside the store's lock
  // (read_apart), and takes the lock only for the pictures' look-ups: between two holds, the
  // callers waiting for it (the UI thread's quick calls among them) go first.
  store::Store& store = sources.store;
  SharedMenu menu;
  auto item_entry = read_item_entry(store, locale, watched);
  if (!item_entry) return std::unexpected(std::move(item_entry.error()));
  menu.items = std::move(item_entry->items);
  fill_picture_paths(menu.items, sources);
  store.let_waiters_in();
  if (auto left = watched.left()) return fail(std::move(*left));
  menu.unified = read_unified_catalog(store.kv_read_apart(key::unified));
  if (menu.unified) empty_slots_named_without_groups(menu.items, *menu.unified);

  auto categories = load_category_views(store, locale);
  if (!categories) return std::unexpected(std::move(categories.error()));
  menu.categories = std::move(*categories);

  if (auto left = watched.left()) return fail(std::move(*left));
  auto addon_elements = read_catalog_list(store.kv_read_apart(key::addons));
  if (!addon_elements) return std::unexpected(std::move(addon_elements.error()));
  const std::vector<FullAddon> addons = addon_items_from(*addon_elements);
  menu.addons.reserve(addons.size());
  for (const FullAddon& addon : addons) menu.addons.push_back(addon_item_view(addon, locale));
  menu.addon_ingredient_slugs = addon_ingredient_index(addons);
  for (const json::Value& entry : *addon_elements) add_option_pricing(menu.option_pricing, entry);
  menu.item_pricing = std::move(item_entry->item_pricing);
  if (auto left = watched.left()) return fail(std::move(*left));

  menu.combos = combo_definitions_from_rows(item_entry->combo_rows, locale);
  menu.meal_refs = meal_refs_from_rows(item_entry->combo_rows);
  const auto deals_text = store.kv_read_apart(key::deals);
  const std::optional<std::string_view> deals =
      deals_text && *deals_text ? std::optional<std::string_view>(**deals_text) : std::nullopt;
  menu.deals = deals ? read_deal_definitions(*deals, locale) : std::vector<rules::DealView>{};
  menu.channel_flags = channel_flags(deals, menu.combos);
  index_menu_items(menu);
  menu.locale = std::move(locale);
  return menu;
}

void index_menu_items(SharedMenu& menu) {
  menu.item_positions.clear();
  menu.item_positions.reserve(menu.items.size());
  for (std::size_t i = 0; i < menu.items.size(); ++i) menu.item_positions.try_emplace(menu.items[i].id, i);
  menu.unified_positions.clear();
  if (!menu.unified) return;
  const std::vector<UnifiedItem>& entries = menu.unified->items;
  menu.unified_positions.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) menu.unified_positions.try_emplace(entries[i].id, i);
}

const MenuItemView* find_menu_item(const SharedMenu& menu, std::string_view item_id) {
  if (menu.item_positions.empty()) {  // a menu put together by hand, never indexed
    auto it = std::find_if(menu.items.begin(), menu.items.end(), [&](const MenuItemView& i) { return i.id == item_id; });
    return it == menu.items.end() ? nullptr : &*it;
  }
  auto found = menu.item_positions.find(item_id);
  return found == menu.item_positions.end() ? nullptr : &menu.items[found->second];
}

const UnifiedItem* find_unified_item(const SharedMenu& menu, std::string_view item_id) {
  if (!menu.unified) return nullptr;
  if (menu.unified_positions.empty()) return find_unified_item(*menu.unified, item_id);
  auto found = menu.unified_positions.find(item_id);
  return found == menu.unified_positions.end() ? nullptr : &menu.unified->items[found->second];
}

VeltoError menu_not_built() { return VeltoError::internal("menu: not built yet"); }

VeltoError menu_superseded() { return VeltoError::internal("menu: superseded"); }

VeltoError menu_stopped() { return VeltoError::internal("menu: stopped"); }

std::shared_ptr<const SharedMenu> built_menu(const MenuSlot& slot, std::string_view locale) {
  return slot.find(locale).menu;
}

namespace {

// Ends a claimed build however the build ends.
class BuildClaim {
 public:
  BuildClaim(MenuSlot& slot, std::string_view locale, std::uint64_t generation)
      : slot_(slot), locale_(locale), generation_(generation) {}
  BuildClaim(const BuildClaim&) = delete;
  BuildClaim& operator=(const BuildClaim&) = delete;
  ~BuildClaim() { slot_.end_build(locale_, generation_); }

 private:
  MenuSlot& slot_;
  std::string_view locale_;
  std::uint64_t generation_;
};

}  // namespace

Result<std::shared_ptr<const SharedMenu>> load_menu_items(MenuSlot& slot, std::string_view locale,
                                                          const MenuSources& sources) {
  MenuSlot::Found found = slot.find(locale);
  for (;;) {
    if (found.menu) return std::move(found.menu);
    if (!sources.may_build) return fail(menu_not_built());
    if (sources.stop.stop_requested()) return fail(menu_stopped());  // neither waits nor builds
    if (slot.begin_build(locale, found.generation)) break;
    slot.wait_build(locale, found.generation);
    // Its menu; or, when that build failed or an invalidation dropped it, a build of this reader's.
    found = slot.find(locale);
  }
  BuildClaim claim(slot, locale, found.generation);
  const MenuSlot* watched = sources.leave_when_superseded ? &slot : nullptr;
  auto built = build_shared_menu(std::string(locale), sources, watched, found.generation);
  if (!built) return std::unexpected(std::move(built.error()));
  if (watched != nullptr && slot.superseded(found.generation)) return fail(menu_superseded());
  if (sources.stop.stop_requested()) return fail(menu_stopped());
  auto menu = std::make_shared<const SharedMenu>(std::move(*built));
  if (sources.prepare) sources.prepare(menu);
  if (sources.stop.stop_requested()) return fail(menu_stopped());  // perhaps prepared in part
  slot.store(menu, found.generation);  // not stored when invalidated meanwhile; the caller still gets it
  return menu;
}

}  // namespace velto::menu
