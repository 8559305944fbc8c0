// SharedMenu: the core's immutable in-memory menu of one display locale, read from the cached
// catalog lists, and load_menu_items, which hands it out.
//
// load_menu_items returns the slot's menu when it was built for the locale; otherwise it builds
// one without holding the slot's lock (or waits for the build of it under way), stores it (unless
// the slot was invalidated meanwhile; see menu_slot.h) and returns it. A failed build stores
// nothing. A caller that must never build (MenuSources::may_build) is answered at once. The build, in order (each step's
// failure ends it with that error):
//    1. "catalog:menu_items" read and parsed once: the items (menu_item_view.h), then from the
//       same elements the combos, meal references (combo_definitions.h) and item pricing;
//    2. each item's `image_path`: the asset bundle's file for the item's picture hash when the
//       picture source knows one, else the image cache's copy of its `image_url` as stored; each
//       recipe step's: the image cache's copy of absolute_asset_url(its `image_url`);
//    3. "catalog:unified" (never a failure: a missing or unreadable document is none); an item
//       that some entry of the document names with no modifier groups loses its add-on slots;
//    4. "catalog:categories" (category_view.h): a store failure or an unreadable text fails the
//       whole build, so every list fails alike until the entry is rewritten;
//    5. "catalog:addons" read and parsed once: add-on views, the ingredient index, option pricing;
//    6. "catalog:deals" (never a failure), and from its text and the combos the catalog's channel
//       flags (channel_flags.h);
//    7. the id indexes of the items and of the unified document's entries (index_menu_items).
// A store failure or a text that is no JSON array fails steps 1 and 5 (internal "json: ..."); a
// missing entry is an empty list. Nothing in a built menu changes afterwards, so any number of
// threads read it without a lock (the item rule inputs and add-on groups it keeps are made on
// first use, each once, behind their own once-flags).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "core/menu/addon_item_view.h"
#include "core/menu/channel_flags.h"
#include "core/menu/category_view.h"
#include "core/menu/combo_definitions.h"
#include "core/menu/full_addon.h"
#include "core/menu/menu_item_view.h"
#include "core/menu/menu_slot.h"
#include "core/menu/unified_catalog.h"
#include "rules/catalog.h"
#include "rules/deal.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

// Hashes item ids so that the index is asked with a string_view, no copy.
struct ItemIdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view id) const noexcept { return std::hash<std::string_view>{}(id); }
};

// The item rule inputs over the menu's whole add-on list, kept once made (core/recipe/rule_inputs.h
// makes them): the option views on first use, each item's view on the first use of that item, and
// with the options of its catalog-document groups on their first use; and each item's add-on
// groups on their first use, with a look-up of the add-ons by id for them (core/recipe/
// modifier_groups.h makes both). A
// menu never changes once built, so what is kept never goes stale. Thread-safe. A copy of a menu
// starts with nothing kept, so a menu put together by hand from another is read afresh.
class RuleInputsCache {
 public:
  RuleInputsCache() : state_(std::make_unique<State>()) {}
  RuleInputsCache(const RuleInputsCache&) : RuleInputsCache() {}
  RuleInputsCache& operator=(const RuleInputsCache&) {
    state_ = std::make_unique<State>();
    return *this;
  }
  RuleInputsCache(RuleInputsCache&&) noexcept = default;
  RuleInputsCache& operator=(RuleInputsCache&&) noexcept = default;
  ~RuleInputsCache() = default;

  // The option views, made by `make` on the first call.
  template <class Make>
  const std::vector<rules::OptionView>& options(Make&& make) const {
    std::call_once(state_->options_once, [&] { state_->options = make(); });
    return state_->options;
  }

  // The view of the item at `position` of the menu's `count` items, made by `make` on the first
  // call for it; null when `position` is not below the count of the first call.
  template <class Make>
  const rules::ItemView* item(std::size_t position, std::size_t count, Make&& make) const {
    std::call_once(state_->items_once, [&] {
      state_->items = std::make_unique<ItemSlot[]>(count);
      state_->item_count = count;
    });
    if (position >= state_->item_count) return nullptr;
    ItemSlot& slot = state_->items[position];
    std::call_once(slot.once, [&] { slot.view = make(); });
    return &slot.view;
  }

  // The options of the item at `position` when its catalog-document groups offer options beyond
  // the menu's add-on list: the whole list its rules read, made by `make` on the first call for it
  // (empty when the item has none of its own); null when `position` is not below the count of the
  // first call.
  template <class Make>
  const std::vector<rules::OptionView>* item_options(std::size_t position, std::size_t count, Make&& make) const {
    std::call_once(state_->items_once, [&] {
      state_->items = std::make_unique<ItemSlot[]>(count);
      state_->item_count = count;
    });
    if (position >= state_->item_count) return nullptr;
    ItemSlot& slot = state_->items[position];
    std::call_once(slot.options_once, [&] { slot.options = make(); });
    return &slot.options;
  }

  // A look-up over the menu's add-ons and option views as the recipe layer makes it (a `T`, kept
  // without naming its type), made by `make` on the first call. Every call for one menu asks for
  // the same `T`.
  template <class T, class Make>
  const T& addon_lookup(Make&& make) const {
    std::call_once(state_->lookup_once, [&] { state_->lookup = std::make_shared<const T>(make()); });
    return *static_cast<const T*>(state_->lookup.get());
  }

  // The add-on groups of the item at `position` as the recipe layer makes them from this menu
  // alone (a `T`; kept without naming its type, that layer sits above the menu), made by `make` on
  // the first call for it; null when `position` is not below the count of the first call. Every
  // call for one menu asks for the same `T`.
  template <class T, class Make>
  const T* item_groups(std::size_t position, std::size_t count, Make&& make) const {
    std::call_once(state_->items_once, [&] {
      state_->items = std::make_unique<ItemSlot[]>(count);
      state_->item_count = count;
    });
    if (position >= state_->item_count) return nullptr;
    ItemSlot& slot = state_->items[position];
    std::call_once(slot.groups_once, [&] { slot.groups = std::make_shared<const T>(make()); });
    return static_cast<const T*>(slot.groups.get());
  }

 private:
  struct ItemSlot {
    std::once_flag once;
    rules::ItemView view;
    std::once_flag groups_once;
    std::shared_ptr<const void> groups;
    std::once_flag options_once;
    std::vector<rules::OptionView> options;
  };
  struct State {
    std::once_flag options_once;
    std::vector<rules::OptionView> options;
    std::once_flag lookup_once;
    std::shared_ptr<const void> lookup;
    std::once_flag items_once;
    std::unique_ptr<ItemSlot[]> items;
    std::size_t item_count = 0;
  };
  std::unique_ptr<State> state_;
};

struct SharedMenu {
  std::string locale;  // the display locale it was built for; the slot's key
  std::vector<MenuItemView> items;
  std::vector<CategoryView> categories;  // not deleted, in display order
  std::vector<AddonItemView> addons;     // in stored order
  std::vector<ComboDef> combos;
  std::vector<rules::DealView> deals;    // names in the display locale
  std::optional<UnifiedDoc> unified;     // none when the entry is missing or unreadable
  AddonIngredientIndex addon_ingredient_slugs;
  std::unordered_map<std::string, rules::ItemView> item_pricing;
  std::unordered_map<std::string, rules::OptionView> option_pricing;
  MealRefs meal_refs;
  rules::Sell channel_flags;  // of the deal list and the combos; all on in a menu that was not built
  // Item id to the position in `items` of the first item with that id (index_menu_items).
  std::unordered_map<std::string, std::size_t, ItemIdHash, std::equal_to<>> item_positions;
  // Item id to the position in `unified->items` of the document's first entry of that id.
  std::unordered_map<std::string, std::size_t, ItemIdHash, std::equal_to<>> unified_positions;
  RuleInputsCache rule_inputs;  // read through recipe::menu_rule_inputs
};

// Fills `item_positions` from `items` and `unified_positions` from the unified document: when ids
// repeat, the first keeps the id. A build does it; a menu put together by hand may call it once its
// items and document are in place (a menu without an index is scanned).
void index_menu_items(SharedMenu& menu);

// The first item of the menu with this id (byte for byte), or null: one look-up in the menu's id
// index, or a scan of a menu that has none (put together by hand without index_menu_items).
const MenuItemView* find_menu_item(const SharedMenu& menu, std::string_view item_id);

// The unified document's first entry with exactly this id, or null (also without a document).
const UnifiedItem* find_unified_item(const SharedMenu& menu, std::string_view item_id);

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
  // Run on a menu just built, before it is stored: what the screens' first reads of it would
  // otherwise make themselves, in the areas above this one (the waste list's names, the combo
  // sheets' groups), so that no stored menu is unready. Not given: nothing.
  std::function<void(const std::shared_ptr<const SharedMenu>&)> prepare;
  // False for a caller that never builds (the UI thread's quick calls): a load that finds no menu
  // of its locale answers menu_not_built() at once; the caller has the build started elsewhere.
  bool may_build = true;
  // True for a build nobody waits on (the core's own task): once the slot is invalidated after the
  // build began, the build stops at its next step (every 64 items of the list, and between its
  // steps) and the load answers menu_superseded(), storing nothing. Catalog changes in quick
  // succession then leave one build running, of the newest catalog, not one for each change.
  // A caller that waits for a menu (false) keeps building hers and gets it.
  bool leave_when_superseded = false;
  // Asked once the core is ending (Core::ending): the build leaves at the same points as a
  // superseded one, whoever builds (the core's task, or a call still running that waits for a
  // menu), `prepare` is expected to leave too, and the load answers menu_stopped(), storing
  // nothing. A build is seconds of work on a slow terminal: the core's end does not wait for a
  // menu nobody will read. None: never asked.
  std::stop_token stop;
};

// The failure of a load that found no built menu and was not to build one (internal, detail
// "menu: not built yet").
VeltoError menu_not_built();
// The failure of a load left because the catalog changed while it built (internal, detail
// "menu: superseded").
VeltoError menu_superseded();
// The failure of a load left because its task was told to stop (internal, detail "menu: stopped").
VeltoError menu_stopped();

// The stored menu of `locale`, or null: never builds and never waits.
std::shared_ptr<const SharedMenu> built_menu(const MenuSlot& slot, std::string_view locale);

// With a `slot`, the build is asked between its steps and every 64 items whether the slot moved
// past `generation` (MenuSlot::superseded); once it has, the build ends with menu_superseded().
// At the same points, once the sources' stop is asked, it ends with menu_stopped().
Result<SharedMenu> build_shared_menu(std::string locale, const MenuSources& sources, const MenuSlot* slot = nullptr,
                                     std::uint64_t generation = 0);
// The stored menu of `locale`; otherwise (when it may build) it waits for a build of it
// under way, or builds one: build_shared_menu, then `prepare`, then stores it.
Result<std::shared_ptr<const SharedMenu>> load_menu_items(MenuSlot& slot, std::string_view locale,
                                                          const MenuSources& sources);

// `text` unchanged when it begins with "http://" or "https://" (as written); otherwise the base
// URL without its trailing "/" characters, directly followed by `text`.
std::string absolute_asset_url(std::string_view base_url, std::string_view text);

}  // namespace velto::menu
