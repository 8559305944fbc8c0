// The menu items as the UI and the rest of the core see them (`MenuItemView` and its sub-views),
// and `load_catalog_items`, which makes them from the cached list "catalog:menu_items".
//
// Every element of the list is read as a `FullItem` (full_item.h); an element that does not read
// is skipped without a word, and so is an item with `deleted_at` set. The rest become views in
// stored order: nothing sorted, merged or filtered on `is_active` or `kind`. Ids come out as
// lower-case hyphenated text, prices widened to 64 bits, and texts picked for the locale:
//   - names, descriptions and slot labels: rules::pick_translation of the translations (the whole
//     locale, its language, "en", a non-empty string only), else the record's own text; a
//     description or slot label that is none stays none whatever its translations hold;
//   - preparation steps: the Arabic wording when the locale begins with the bytes "ar" and that
//     wording is not empty, else the plain one (and the other way round for any other locale);
//     a note that ends empty is none.
// Quantities through json_quantity (none for an optional field, 0 for a recipe line). Empty texts
// become none in a recipe line's `size_label` and `org_ingredient_id`, an optional field's
// ingredient texts and a step's animation; everywhere else an empty text stays. `kind` is "combo"
// exactly when the stored kind is "combo" (case included), else "item". `image_path` is none here:
// the shared menu fills it.
//
// The views' field tables give their wire order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "core/menu/full_item.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

struct ItemSizeView {
  std::string id;
  std::string label;  // sizes are not translated
  std::int64_t price_override_minor = 0;
  bool is_active = false;

  bool operator==(const ItemSizeView&) const = default;
  static constexpr std::string_view json_name = "ItemSizeView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ItemSizeView;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(label), VELTO_FIELD(price_override_minor), VELTO_FIELD(is_active));
  }
};

struct AddonSlotView {
  std::string id;
  std::optional<std::string> label;
  std::string addon_type;
  bool is_required = false;
  std::int32_t min_selections = 0;
  std::optional<std::int32_t> max_selections;

  bool operator==(const AddonSlotView&) const = default;
  static constexpr std::string_view json_name = "AddonSlotView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = AddonSlotView;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(label), VELTO_FIELD(addon_type), VELTO_FIELD(is_required),
                           VELTO_FIELD(min_selections), VELTO_FIELD(max_selections));
  }
};

struct OptionalFieldView {
  std::string id;
  std::string name;
  std::int64_t price_minor = 0;
  bool is_active = false;
  std::optional<std::string> ingredient_name;
  std::optional<std::string> ingredient_unit;
  std::optional<double> quantity_used;
  std::optional<std::string> org_ingredient_id;

  bool operator==(const OptionalFieldView&) const = default;
  static constexpr std::string_view json_name = "OptionalFieldView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OptionalFieldView;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(price_minor), VELTO_FIELD(is_active),
                           VELTO_FIELD(ingredient_name), VELTO_FIELD(ingredient_unit), VELTO_FIELD(quantity_used),
                           VELTO_FIELD(org_ingredient_id));
  }
};

struct RecipeLineView {
  std::string ingredient_name;
  double quantity_used = 0;
  std::string ingredient_unit;
  std::optional<std::string> org_ingredient_id;
  std::string category;
  std::optional<std::string> size_label;

  bool operator==(const RecipeLineView&) const = default;
  static constexpr std::string_view json_name = "RecipeLineView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = RecipeLineView;
    return std::make_tuple(VELTO_FIELD(ingredient_name), VELTO_FIELD(quantity_used), VELTO_FIELD(ingredient_unit),
                           VELTO_FIELD(org_ingredient_id), VELTO_FIELD(category), VELTO_FIELD(size_label));
  }
};

struct RecipeStepView {
  std::string name;
  std::optional<std::string> note;
  std::optional<std::string> image_path;  // a local file of the animation; the shared menu fills it
  std::optional<std::string> image_url;   // the step's animation URL as stored

  bool operator==(const RecipeStepView&) const = default;
  static constexpr std::string_view json_name = "RecipeStepView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = RecipeStepView;
    return std::make_tuple(VELTO_FIELD(name), VELTO_FIELD(note), VELTO_FIELD(image_path), VELTO_FIELD(image_url));
  }
};

struct MenuItemView {
  std::string id;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> category_id;
  std::int64_t base_price_minor = 0;
  std::optional<std::string> image_url;
  std::optional<std::string> image_path;  // a local file of the picture; the shared menu fills it
  bool is_active = false;
  std::optional<std::string> default_milk_addon_id;
  std::vector<std::string> allowed_addon_ids;
  std::vector<ItemSizeView> sizes;
  std::vector<AddonSlotView> addon_slots;
  std::vector<OptionalFieldView> optional_fields;
  std::vector<RecipeLineView> recipe_lines;
  std::vector<RecipeStepView> recipe_steps;
  std::string kind;  // "combo" or "item"

  bool operator==(const MenuItemView&) const = default;
  static constexpr std::string_view json_name = "MenuItemView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = MenuItemView;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(description), VELTO_FIELD(category_id),
                           VELTO_FIELD(base_price_minor), VELTO_FIELD(image_url), VELTO_FIELD(image_path),
                           VELTO_FIELD(is_active), VELTO_FIELD(default_milk_addon_id), VELTO_FIELD(allowed_addon_ids),
                           VELTO_FIELD(sizes), VELTO_FIELD(addon_slots), VELTO_FIELD(optional_fields),
                           VELTO_FIELD(recipe_lines), VELTO_FIELD(recipe_steps), VELTO_FIELD(kind));
  }
};

// The view of one cached item in `locale` (deleted or not: the loaders leave deleted ones out).
MenuItemView menu_item_view(FullItem item, std::string_view locale);

// The view of one parsed element of "catalog:menu_items"; none when it does not read as an item or
// the item is deleted.
std::optional<MenuItemView> menu_item_of(const json::Value& element, std::string_view locale);
// The views of the parsed elements of "catalog:menu_items" (unreadable and deleted items left out).
std::vector<MenuItemView> menu_items_from(std::span<const json::Value> elements, std::string_view locale);

// The views of "catalog:menu_items": empty when the entry is missing; the store's error, or
// internal "json: ..." when the text is not a JSON array. Reads the entry at every call.
Result<std::vector<MenuItemView>> load_catalog_items(store::Store& store, std::string_view locale);

}  // namespace velto::menu
