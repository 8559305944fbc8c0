// Combos and meal references from the cached menu item rows (kv "catalog:menu_items").
//
// A combo is a row whose `kind` is exactly "combo", its `combo` object holding the channels it
// is sold on, its sell windows and its slots with their choices; a plain item row may carry a
// `meal` reference: the combo it can be made into and the slot of that combo it belongs to.
// Both readers are lenient: a row, a combo or a reference that does not read is left out without
// a message; only a failed store read or an entry that is not a JSON array is an error.
//
// Reading rules (base/json field tables): keys match exactly and unknown keys are skipped; a
// record may be an array of its values in declaration order, except a choice (object only);
// integers are signed 64-bit JSON integers (150.0, 1e2, "150" and null do not read); texts take
// JSON strings; where the table says none, null counts as absent, elsewhere null does not read.
// A slot's `min` may also be written `min_picks` and its `max` `max_picks`; giving both names
// gives the field twice and leaves the combo out.
//
//   record        key                                      absent      null
//   WireComboRow  id (text)                                unreadable  unreadable
//                 name (text)                              ""          unreadable
//                 name_translations (any)                  null        null
//                 category_id (text)                       none        none
//                 is_active (bool)                         true        unreadable
//                 deleted_at (any; held: the row is gone)  none        none
//                 kind (text)                              none        none
//                 combo (any: a WireCombo)                 none        none
//                 meal (any: a MealRef)                    none        none
//   WireCombo     sell (rules::Sell)                       none        none
//                 windows ([rules::Window])                []          unreadable
//                 slots ([WireSlot])                       []          unreadable
//   WireSlot      id (text)                                unreadable  unreadable
//                 name (text)                              ""          unreadable
//                 name_translations (any)                  null        null
//                 sort, min | min_picks, max | max_picks   0, 1, 1     unreadable
//                 default_item_id, default_size_label      none        none
//                 choices ([WireChoice])                   []          unreadable
//   WireChoice    name (text)                              ""          unreadable
//                 name_translations (any)                  null        null
//                 id, menu_item_id, category_id (texts)    none        none
//                 surcharge (minor units)                  0           unreadable
//                 included_size_label (text)               none        none
//                 size_surcharges ([rules::SizeSurcharge]) []          unreadable
//                 sort                                     0           unreadable
//   MealRef       combo_id, slot_id (texts; an array of exactly these two)
//
// One unreadable value inside a combo (a channel flag, a window, a slot, a choice, a size
// surcharge) leaves that whole combo out. Pure functions but the load_* ones, which read the
// entry once with the store's kv_get.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "rules/combo.h"
#include "rules/json_fields.h"
#include "rules/sell_window.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

struct WireComboRow {
  std::string id;
  std::string name;
  json::Value name_translations;
  std::optional<std::string> category_id;
  bool is_active = true;
  std::optional<json::Value> deleted_at;
  std::optional<std::string> kind;
  std::optional<json::Value> combo;
  std::optional<json::Value> meal;

  bool is_deleted() const { return deleted_at.has_value(); }  // false, 0 and "" count as deleted
  bool is_combo() const { return kind == "combo"; }           // case matters

  bool operator==(const WireComboRow&) const = default;
  static constexpr std::string_view json_name = "WireComboRow";
  template <class = void>
  static constexpr auto json_fields() {
    using R = WireComboRow;
    using rules::detail::defaulted_field;
    using rules::detail::optional_field;
    return std::make_tuple(VELTO_FIELD(id), defaulted_field<&R::name>("name"),
                           defaulted_field<&R::name_translations>("name_translations"),
                           optional_field<&R::category_id>("category_id"), defaulted_field<&R::is_active>("is_active"),
                           optional_field<&R::deleted_at>("deleted_at"), optional_field<&R::kind>("kind"),
                           optional_field<&R::combo>("combo"), optional_field<&R::meal>("meal"));
  }
};

// A slot's choice as stored: the choice the combo keeps, plus its own name.
struct WireChoice : rules::ComboChoice {
  std::string name;
  json::Value name_translations;

  static constexpr std::string_view json_name = "WireChoice";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = WireChoice;
    using rules::detail::defaulted_field;
    using rules::detail::optional_field;
    return std::make_tuple(defaulted_field<&R::name>("name"),
                           defaulted_field<&R::name_translations>("name_translations"), optional_field<&R::id>("id"),
                           optional_field<&R::menu_item_id>("menu_item_id"),
                           optional_field<&R::category_id>("category_id"), defaulted_field<&R::surcharge>("surcharge"),
                           optional_field<&R::included_size_label>("included_size_label"),
                           defaulted_field<&R::size_surcharges>("size_surcharges"), defaulted_field<&R::sort>("sort"));
  }
};

struct WireSlot {
  std::string id;
  std::string name;
  json::Value name_translations;
  std::int64_t sort = 0;
  std::int64_t min = 1;
  std::int64_t max = 1;
  std::optional<std::string> default_item_id;
  std::optional<std::string> default_size_label;
  std::vector<WireChoice> choices;

  static constexpr std::string_view json_name = "WireSlot";
  template <class = void>
  static constexpr auto json_fields() {
    using R = WireSlot;
    using rules::detail::defaulted_field;
    using rules::detail::optional_field;
    return std::make_tuple(
        VELTO_FIELD(id), defaulted_field<&R::name>("name"), defaulted_field<&R::name_translations>("name_translations"),
        defaulted_field<&R::sort>("sort"), defaulted_field<&R::min>("min").alias("min_picks"),
        defaulted_field<&R::max>("max").alias("max_picks"), optional_field<&R::default_item_id>("default_item_id"),
        optional_field<&R::default_size_label>("default_size_label"), defaulted_field<&R::choices>("choices"));
  }
};

struct WireCombo {
  std::optional<rules::Sell> sell;
  std::vector<rules::Window> windows;
  std::vector<WireSlot> slots;

  static constexpr std::string_view json_name = "WireCombo";
  template <class = void>
  static constexpr auto json_fields() {
    using R = WireCombo;
    using rules::detail::defaulted_field;
    return std::make_tuple(rules::detail::optional_field<&R::sell>("sell"), defaulted_field<&R::windows>("windows"),
                           defaulted_field<&R::slots>("slots"));
  }
};

// The make-it-a-meal reference of a plain item: both texts required (an array of exactly two).
struct MealRef {
  std::string combo_id;
  std::string slot_id;

  bool operator==(const MealRef&) const = default;
  static constexpr std::string_view json_name = "MealRef";
  template <class = void>
  static constexpr auto json_fields() {
    using R = MealRef;
    return std::make_tuple(VELTO_FIELD(combo_id), VELTO_FIELD(slot_id));
  }
};

// One slot of a combo, ready to show: names in the display language, pick counts clamped.
struct ComboSlotDef {
  std::string id;
  std::string name;
  std::vector<rules::ComboChoice> choices;  // every choice, in stored order
  // (menu item id, display name) of each choice with an item id and a name that is not blank;
  // the name as picked, untrimmed. An item in two choices gives two pairs.
  std::vector<std::pair<std::string, std::string>> choice_names;
  std::optional<std::string> default_item_id;     // an empty text is none
  std::optional<std::string> default_size_label;  // an empty text is none
  std::int64_t sort = 0;
  std::int64_t min = 0;  // never below 0
  std::int64_t max = 1;  // never below 1; not compared with min

  bool operator==(const ComboSlotDef&) const = default;
};

// One readable combo row. Nothing is filtered: inactive combos, combos without slots, channels
// or an open window are listed, and two rows of one id give two definitions.
struct ComboDef {
  std::string id;
  std::string name;
  std::vector<rules::Window> windows;
  std::vector<ComboSlotDef> slots;  // by `sort`, stable
  std::optional<std::string> category_id;
  std::optional<rules::Sell> sell;
  bool is_active = true;

  bool operator==(const ComboDef&) const = default;
};

// Menu item id to its meal reference; a later row of one id replaces the earlier.
using MealRefs = std::map<std::string, MealRef, std::less<>>;

// The readable rows of parsed "catalog:menu_items" elements, in order; the others dropped.
std::vector<WireComboRow> read_combo_rows(std::span<const json::Value> elements);

// The combo definitions of the rows (names for `locale`), in row order.
std::vector<ComboDef> combo_definitions_from_rows(std::span<const WireComboRow> rows, std::string_view locale);

// The meal references of the rows that are neither deleted nor combos.
MealRefs meal_refs_from_rows(std::span<const WireComboRow> rows);

// From the store: no entry gives an empty result; a failed read is returned unchanged; text that
// is not a JSON array fails internal "json: " + the reader's message.
Result<std::vector<WireComboRow>> load_combo_rows(store::Store& store);
Result<std::vector<ComboDef>> load_combo_definitions(store::Store& store, std::string_view locale);
Result<MealRefs> load_meal_refs(store::Store& store);

}  // namespace velto::menu
