// The catalog pricing document: the compact view of a menu item (`ItemView`) and of an add-on
// (`OptionView`) that the cloud service writes under the member "pricing" of each cached catalog
// entry, and on which every price, configuration, recipe and combo rule computes.
//
// Records read by their field tables (base/json): an object by its keys (unknown keys skipped, a
// repeated key or a missing required key fails) or an array of the values in table order, which
// may stop early only where the remaining fields are optional or defaulted. Optional fields take
// absent or null as none; defaulted fields refuse null. Integers are signed 64-bit JSON integers
// (no fraction, no exponent). Word fields pass through as they come. A failure anywhere fails the
// whole view; the entry points then give no view and report nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "rules/json_fields.h"

namespace velto::rules {

// One size of an item. Without `is_active` a size is not on sale.
struct SizeView {
  std::string label;
  std::optional<std::int64_t> price;
  bool is_active = false;
  std::optional<std::int64_t> branch_price;  // wins over every other price when this size is asked

  bool operator==(const SizeView&) const = default;
  static constexpr std::string_view json_name = "SizeView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SizeView;
    return std::make_tuple(VELTO_FIELD(label), detail::optional_field<&R::price>("price"),
                           detail::defaulted_field<&R::is_active>("is_active"),
                           detail::optional_field<&R::branch_price>("branch_price"));
  }
};

// One line of an item's base recipe for one size (no quantity: that is recipe data).
struct RecipeLine {
  std::string size_label;
  std::optional<std::string> category;  // swap category slug, or "milk" / "coffee_bean"
  std::optional<std::string> ingredient_id;

  bool operator==(const RecipeLine&) const = default;
  static constexpr std::string_view json_name = "RecipeLine";
  template <class = void>
  static constexpr auto json_fields() {
    using R = RecipeLine;
    return std::make_tuple(VELTO_FIELD(size_label), detail::optional_field<&R::category>("category"),
                           detail::optional_field<&R::ingredient_id>("ingredient_id"));
  }
};

// One add-on that can stand in for a base ingredient; a swap is priced against it.
struct BaseCandidate {
  std::string option_id;
  std::string name;
  std::string kind;
  std::int64_t price = 0;
  std::optional<std::string> group_id;
  std::optional<std::string> swap_category_id;

  bool operator==(const BaseCandidate&) const = default;
  static constexpr std::string_view json_name = "BaseCandidate";
  template <class = void>
  static constexpr auto json_fields() {
    using R = BaseCandidate;
    return std::make_tuple(VELTO_FIELD(option_id), VELTO_FIELD(name), VELTO_FIELD(kind), VELTO_FIELD(price),
                           detail::optional_field<&R::group_id>("group_id"),
                           detail::optional_field<&R::swap_category_id>("swap_category_id"));
  }
};

// A swappable base ingredient of an item with the add-ons that can take its place.
struct BaseCandidates {
  std::string ingredient_id;
  std::vector<BaseCandidate> candidates;

  bool operator==(const BaseCandidates&) const = default;
  static constexpr std::string_view json_name = "BaseCandidates";
  template <class = void>
  static constexpr auto json_fields() {
    using R = BaseCandidates;
    return std::make_tuple(VELTO_FIELD(ingredient_id), detail::defaulted_field<&R::candidates>("candidates"));
  }
};

// An optional field of an item with its price; `size_label` binds it to one size.
struct OptionalView {
  std::string id;
  std::int64_t price = 0;
  std::optional<std::string> size_label;

  bool operator==(const OptionalView&) const = default;
  static constexpr std::string_view json_name = "OptionalView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OptionalView;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(price), detail::optional_field<&R::size_label>("size_label"));
  }
};

// One option of a modifier group. Without `is_active` it is not on sale.
struct GroupOption {
  std::string id;
  std::int64_t price = 0;
  std::optional<std::int64_t> branch_price;
  bool is_default = false;
  bool is_active = false;

  bool operator==(const GroupOption&) const = default;
  static constexpr std::string_view json_name = "GroupOption";
  template <class = void>
  static constexpr auto json_fields() {
    using R = GroupOption;
    return std::make_tuple(
        VELTO_FIELD(id), VELTO_FIELD(price), detail::optional_field<&R::branch_price>("branch_price"),
        detail::defaulted_field<&R::is_default>("is_default"), detail::defaulted_field<&R::is_active>("is_active"));
  }
};

// One modifier group of an item. An `effect` of "swaps", or a `legacy_type` of "milk_type" or
// "coffee_type", marks a swap group. `included` absent: all options; empty: none.
struct GroupView {
  std::string id;
  std::int64_t min = 0;
  bool is_required = false;
  std::string effect;
  std::optional<std::string> legacy_type;
  std::optional<std::vector<std::string>> included;
  std::vector<GroupOption> options;

  bool operator==(const GroupView&) const = default;
  static constexpr std::string_view json_name = "GroupView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = GroupView;
    return std::make_tuple(
        VELTO_FIELD(id), detail::defaulted_field<&R::min>("min"),
        detail::defaulted_field<&R::is_required>("is_required"), detail::defaulted_field<&R::effect>("effect"),
        detail::optional_field<&R::legacy_type>("legacy_type"), detail::optional_field<&R::included>("included"),
        detail::defaulted_field<&R::options>("options"));
  }
};

// The pricing view of one menu item.
struct ItemView {
  std::string id;
  std::optional<std::int64_t> branch_price;  // replaces the cheapest size price as the base price
  std::vector<SizeView> sizes;
  std::optional<std::string> default_recipe_size;  // recipe size when no size is chosen
  std::vector<RecipeLine> recipe;
  std::vector<BaseCandidates> bases;
  std::vector<OptionalView> optionals;
  std::vector<GroupView> groups;

  bool operator==(const ItemView&) const = default;
  static constexpr std::string_view json_name = "ItemView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ItemView;
    return std::make_tuple(VELTO_FIELD(id), detail::optional_field<&R::branch_price>("branch_price"),
                           detail::defaulted_field<&R::sizes>("sizes"),
                           detail::optional_field<&R::default_recipe_size>("default_recipe_size"),
                           detail::defaulted_field<&R::recipe>("recipe"), detail::defaulted_field<&R::bases>("bases"),
                           detail::defaulted_field<&R::optionals>("optionals"),
                           detail::defaulted_field<&R::groups>("groups"));
  }
};

// A reference to one ingredient of the organisation's list.
struct IngredientRef {
  std::string id;
  std::string name;
  std::string unit;

  bool operator==(const IngredientRef&) const = default;
  static constexpr std::string_view json_name = "IngredientRef";
  template <class = void>
  static constexpr auto json_fields() {
    using R = IngredientRef;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(unit));
  }
};

// One ingredient an add-on brings.
struct IngredientLine {
  std::optional<std::string> id;
  std::string name;
  std::string unit;

  bool operator==(const IngredientLine&) const = default;
  static constexpr std::string_view json_name = "IngredientLine";
  template <class = void>
  static constexpr auto json_fields() {
    using R = IngredientLine;
    return std::make_tuple(detail::optional_field<&R::id>("id"), VELTO_FIELD(name), VELTO_FIELD(unit));
  }
};

// One ingredient an add-on brings in one size.
struct SizedLine {
  std::string size_label;
  std::string id;
  std::string name;
  std::string unit;

  bool operator==(const SizedLine&) const = default;
  static constexpr std::string_view json_name = "SizedLine";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SizedLine;
    return std::make_tuple(VELTO_FIELD(size_label), VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(unit));
  }
};

// The pricing view of one add-on. `effect` "swaps" with both swap category fields, or the
// legacy kinds "milk_type" and "coffee_type", make it an ingredient swap.
struct OptionView {
  std::string id;
  std::string name;
  std::string kind;
  std::int64_t price = 0;
  std::optional<std::string> group_id;
  std::optional<std::string> effect;
  std::optional<std::string> swap_category_id;
  std::optional<std::string> swap_category_slug;
  std::optional<IngredientRef> replaces;
  std::vector<IngredientLine> ingredients;
  std::vector<SizedLine> sized;  // override `ingredients` in their size

  bool operator==(const OptionView&) const = default;
  static constexpr std::string_view json_name = "OptionView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OptionView;
    return std::make_tuple(
        VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(kind), VELTO_FIELD(price),
        detail::optional_field<&R::group_id>("group_id"), detail::optional_field<&R::effect>("effect"),
        detail::optional_field<&R::swap_category_id>("swap_category_id"),
        detail::optional_field<&R::swap_category_slug>("swap_category_slug"),
        detail::optional_field<&R::replaces>("replaces"), detail::defaulted_field<&R::ingredients>("ingredients"),
        detail::defaulted_field<&R::sized>("sized"));
  }
};

// The `ItemView` under "pricing" of a cached menu item entry; none when the entry has no such
// member or it does not read (the failure is dropped on purpose: the item then has no view).
std::optional<ItemView> read_item_pricing(const json::Value& entry);

// The same for a cached add-on entry.
std::optional<OptionView> read_catalog_pricing(const json::Value& entry);

// The text for `locale` from a translations object: the whole locale, then its language (up to
// the first "_" or "-"), then "en"; only non-empty strings count; otherwise the fallback.
std::string pick_translation(const json::Value& translations, std::string_view fallback, std::string_view locale);

}  // namespace velto::rules
