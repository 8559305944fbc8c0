// Add-on items of the catalog as cached (kv "catalog:addons", one JSON array): `FullAddon` with its
// ingredient lines (`FullAddonIngredient`), and the two readers of the entry.
//
// An element is read by the field table (an object by key, unknown keys such as "pricing"
// skipped, or an array of the values in table order). `id`, `name`, `addon_type`,
// `default_price` (a 32-bit JSON integer) and `is_active` are required and refuse null;
// `ingredients` is empty when absent, and null or one bad line makes the element unreadable. An
// unreadable element is dropped without a word; the rest keep their stored order, inactive ones
// and repeated ids included. There is no deletion mark on add-on items.
//
// load_addon_items: empty when the entry is missing; the store's error; internal "json: ..." when
// the text is not a JSON array. load_addon_ingredient_index: per add-on id (lower-case hyphenated),
// the `category_slug` of each ingredient line in order, none where it is absent, null or empty;
// the last item of an id wins. Each call reads the entry afresh.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "base/uuid.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

struct FullAddonIngredient {
  std::string ingredient_name;
  std::string ingredient_unit;
  std::optional<std::string> org_ingredient_id;
  json::Value quantity_used;  // as given; null when absent
  std::optional<std::string> category_slug;

  bool operator==(const FullAddonIngredient&) const = default;
  static constexpr std::string_view json_name = "FullAddonIngredient";
  template <class = void>
  static constexpr auto json_fields() {
    using R = FullAddonIngredient;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(ingredient_name, Presence::defaulted),
                           VELTO_FIELD(ingredient_unit, Presence::defaulted),
                           VELTO_FIELD(org_ingredient_id, Presence::defaulted),
                           VELTO_FIELD(quantity_used, Presence::defaulted), VELTO_FIELD(category_slug, Presence::defaulted));
  }
};

struct FullAddon {
  Uuid id;
  std::string name;
  json::Value name_translations;  // any value; null when absent
  std::string addon_type;
  std::int32_t default_price = 0;  // minor units
  bool is_active = false;
  std::vector<FullAddonIngredient> ingredients;

  bool operator==(const FullAddon&) const = default;
  static constexpr std::string_view json_name = "FullAddon";
  template <class = void>
  static constexpr auto json_fields() {
    using R = FullAddon;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(name_translations, Presence::defaulted),
                           VELTO_FIELD(addon_type), VELTO_FIELD(default_price), VELTO_FIELD(is_active),
                           VELTO_FIELD(ingredients, Presence::defaulted));
  }
};

// Add-on id (lower-case hyphenated) to the category slug of each of its ingredient lines.
using AddonIngredientIndex = std::unordered_map<std::string, std::vector<std::optional<std::string>>>;

std::optional<FullAddon> read_full_addon(const json::Value& value);
json::JsonResult<std::vector<FullAddonIngredient>> read_addon_ingredient_list(const json::Value& value);

// The add-ons of parsed "catalog:addons" elements, unreadable ones dropped.
std::vector<FullAddon> addon_items_from(std::span<const json::Value> elements);
AddonIngredientIndex addon_ingredient_index(std::span<const FullAddon> addons);

Result<std::vector<FullAddon>> load_addon_items(store::Store& store);
Result<AddonIngredientIndex> load_addon_ingredient_index(store::Store& store);

}  // namespace velto::menu
