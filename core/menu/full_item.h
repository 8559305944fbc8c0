// `FullItem`: one element of the cached menu item list (kv "catalog:menu_items", the server's text
// as the last catalog refresh received it), read from an already parsed JSON value.
//
// It is the server-shaped item: ids as UUIDs, prices in whole minor units, translations as raw
// JSON, and the nested lists of item_sub_records.h. Read by its field table: an object by key
// (unknown keys skipped) or an array of 9 to 18 values in table order (the first nine hold the
// four required fields `id`, `name`, `base_price`, `is_active`). A missing or null required field,
// a value of the wrong JSON kind (null for a list included), a UUID or date-time text that does not
// parse, a price that is not a 32-bit JSON integer, or one bad element of a nested list fails the
// whole item. `kind` is held as written; only "combo", exactly, marks a combo (menu_item_view.h).
// Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"
#include "core/menu/item_sub_records.h"

namespace velto::menu {

struct FullItem {
  Uuid id;
  std::string name;
  json::Value name_translations;  // any value; null when absent
  std::optional<std::string> description;
  json::Value description_translations;  // any value; null when absent
  std::optional<Uuid> category_id;
  std::int32_t base_price = 0;  // minor units
  std::optional<std::string> image_url;
  bool is_active = false;
  std::optional<DateTime> deleted_at;
  std::optional<std::string> default_milk_addon_id;  // any text, not parsed
  std::vector<std::string> allowed_addon_ids;
  std::vector<FullSize> sizes;
  std::vector<FullSlot> addon_slots;
  std::vector<FullOptional> optional_fields;
  std::vector<FullRecipe> recipes;
  std::vector<FullStep> recipe_steps;
  std::optional<std::string> kind;

  bool operator==(const FullItem&) const = default;
  static constexpr std::string_view json_name = "FullItem";
  template <class = void>
  static constexpr auto json_fields() {
    using R = FullItem;
    using json::Presence;
    return std::make_tuple(
        VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(name_translations, Presence::defaulted),
        VELTO_FIELD(description), VELTO_FIELD(description_translations, Presence::defaulted),
        VELTO_FIELD(category_id), VELTO_FIELD(base_price), VELTO_FIELD(image_url), VELTO_FIELD(is_active),
        VELTO_FIELD(deleted_at, Presence::defaulted), VELTO_FIELD(default_milk_addon_id, Presence::defaulted),
        VELTO_FIELD(allowed_addon_ids, Presence::defaulted), VELTO_FIELD(sizes, Presence::defaulted),
        VELTO_FIELD(addon_slots, Presence::defaulted), VELTO_FIELD(optional_fields, Presence::defaulted),
        VELTO_FIELD(recipes, Presence::defaulted), VELTO_FIELD(recipe_steps, Presence::defaulted),
        VELTO_FIELD(kind, Presence::defaulted));
  }
};

// The item, or the JSON reader's failure; nothing partial.
json::JsonResult<FullItem> read_full_item(const json::Value& value);

}  // namespace velto::menu
