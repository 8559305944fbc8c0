// The records nested in a cached menu item (`FullItem`, full_item.h): its sizes (`FullSize`), add-on
// slots (`FullSlot`), preparation steps (`FullStep`), recipe lines (`FullRecipe`) and optional
// fields (`FullOptional`), and the readers of their lists.
//
// Each record reads from a parsed JSON value by its field table: an object by key (unknown keys
// skipped) or an array of its values in table order, which may stop early only where every
// remaining field has a default. So a size array has exactly 4 values, a slot 6 or 7, a step 0 to
// 5, a recipe line 0 to 6, an optional field 5 to 9. Whole-number fields take JSON integers within
// 32 bits only (no fraction, no exponent, no digits in a string); text fields JSON strings only;
// a boolean only true or false; ids any standard UUID text form (empty text fails). Optional text
// keeps an empty text as an empty text. Translations and quantities are held as the JSON value
// given (null when absent); their consumers interpret them.
//
// A list reader takes a JSON array only (null fails); one element that fails fails the whole list
// with the JSON reader's message, and nothing partial is returned. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/uuid.h"

namespace velto::menu {

// One size the item is sold in. Every field required.
struct FullSize {
  Uuid id;
  std::string label;
  std::int32_t price_override = 0;  // minor units, replaces the item's base price
  bool is_active = false;

  bool operator==(const FullSize&) const = default;
  static constexpr std::string_view json_name = "FullSize";
  template <class = void>
  static constexpr auto json_fields() {
    using R = FullSize;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(label), VELTO_FIELD(price_override), VELTO_FIELD(is_active));
  }
};

// One add-on slot: the add-ons of one type that go with the item, and how many.
struct FullSlot {
  Uuid id;
  std::optional<std::string> label;
  json::Value label_translations;  // any value; null when absent
  std::string addon_type;
  bool is_required = false;
  std::int32_t min_selections = 0;
  std::optional<std::int32_t> max_selections;

  bool operator==(const FullSlot&) const = default;
  static constexpr std::string_view json_name = "FullSlot";
  template <class = void>
  static constexpr auto json_fields() {
    using R = FullSlot;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(label),
                           VELTO_FIELD(label_translations, json::Presence::defaulted), VELTO_FIELD(addon_type),
                           VELTO_FIELD(is_required), VELTO_FIELD(min_selections),
                           VELTO_FIELD(max_selections, json::Presence::defaulted));
  }
};

// One preparation step, worded plainly and in Arabic. An empty object is a step; null text fails.
struct FullStep {
  std::string name;
  std::string name_ar;
  std::optional<std::string> note;
  std::optional<std::string> note_ar;
  std::optional<std::string> animation_url;

  bool operator==(const FullStep&) const = default;
  static constexpr std::string_view json_name = "FullStep";
  template <class = void>
  static constexpr auto json_fields() {
    using R = FullStep;
    return std::make_tuple(VELTO_FIELD(name, json::Presence::defaulted), VELTO_FIELD(name_ar, json::Presence::defaulted),
                           VELTO_FIELD(note, json::Presence::defaulted), VELTO_FIELD(note_ar, json::Presence::defaulted),
                           VELTO_FIELD(animation_url, json::Presence::defaulted));
  }
};

// One recipe line: an ingredient and its quantity, optionally for one size. Every key may be
// absent; the texts refuse null, the optional ones take it as none.
struct FullRecipe {
  std::string ingredient_name;
  std::string ingredient_unit;
  std::optional<std::string> size_label;
  std::string category;
  std::optional<std::string> org_ingredient_id;
  json::Value quantity_used;  // as given: a number, a numeric text, anything; null when absent

  bool operator==(const FullRecipe&) const = default;
  static constexpr std::string_view json_name = "FullRecipe";
  template <class = void>
  static constexpr auto json_fields() {
    using R = FullRecipe;
    return std::make_tuple(
        VELTO_FIELD(ingredient_name, json::Presence::defaulted), VELTO_FIELD(ingredient_unit, json::Presence::defaulted),
        VELTO_FIELD(size_label, json::Presence::defaulted), VELTO_FIELD(category, json::Presence::defaulted),
        VELTO_FIELD(org_ingredient_id, json::Presence::defaulted), VELTO_FIELD(quantity_used, json::Presence::defaulted));
  }
};

// One priced extra of the item, which may name the ingredient it uses.
struct FullOptional {
  Uuid id;
  std::string name;
  json::Value name_translations;  // any value; null when absent
  std::int32_t price = 0;         // minor units
  bool is_active = false;
  std::optional<std::string> ingredient_name;
  std::optional<std::string> ingredient_unit;
  std::optional<std::string> org_ingredient_id;
  json::Value quantity_used;  // as given; null when absent

  bool operator==(const FullOptional&) const = default;
  static constexpr std::string_view json_name = "FullOptional";
  template <class = void>
  static constexpr auto json_fields() {
    using R = FullOptional;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(name_translations, json::Presence::defaulted),
                           VELTO_FIELD(price), VELTO_FIELD(is_active),
                           VELTO_FIELD(ingredient_name, json::Presence::defaulted),
                           VELTO_FIELD(ingredient_unit, json::Presence::defaulted),
                           VELTO_FIELD(org_ingredient_id, json::Presence::defaulted),
                           VELTO_FIELD(quantity_used, json::Presence::defaulted));
  }
};

json::JsonResult<std::vector<FullSize>> read_size_list(const json::Value& value);
json::JsonResult<std::vector<FullSlot>> read_addon_slot_list(const json::Value& value);
json::JsonResult<std::vector<FullStep>> read_recipe_step_list(const json::Value& value);
json::JsonResult<std::vector<FullRecipe>> read_recipe_list(const json::Value& value);
json::JsonResult<std::vector<FullOptional>> read_optional_list(const json::Value& value);
// Texts held as given (ids are not parsed as UUIDs); every element must be a JSON string.
json::JsonResult<std::vector<std::string>> read_text_list(const json::Value& value);

}  // namespace velto::menu
