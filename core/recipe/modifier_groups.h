// The modifier groups of a menu item as the item sheet shows them (`ModifierGroupView`): the add-on
// groups to choose from (milk, coffee bean, syrups, extras), then the item's optional fields as
// the group "options".
//
// Two sources. A current catalog lists the item's groups in its unified document; when the first
// entry for the item has a group, the groups come from there (the catalog path). Otherwise they
// come from the item's add-on slots and the types of the add-ons it allows (the legacy path):
// one group per slot that has options, then one group per type no slot covers, ordered
// "milk_type", "coffee_type", the other types in byte order, "extra" last, each with the id
// "type:" and the type. A group swaps an ingredient of the recipe when the shared swap rules say
// so; a swap group takes at most one option, and its default option is the one the recipe already
// holds. Texts compare byte for byte. Pure; nothing fails: missing data gives fewer groups.
// `group_selection_counts` counts what a selection takes from each group.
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
#include "core/menu/menu_item_view.h"
#include "core/menu/shared_menu.h"
#include "core/menu/unified_catalog.h"
#include "core/recipe/item_addon_view.h"
#include "rules/configured_item.h"

namespace velto::recipe {

enum class ModifierGroupKind : std::uint8_t { addon, optional };

struct ModifierOptionView {
  std::string id;
  std::string name;
  std::int64_t price_minor = 0;

  bool operator==(const ModifierOptionView&) const = default;
  static constexpr std::string_view json_name = "ModifierOptionView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ModifierOptionView;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(price_minor));
  }
};

// Fields in wire order.
struct ModifierGroupView {
  std::string id;
  std::string name;
  ModifierGroupKind kind = ModifierGroupKind::addon;
  std::optional<std::string> addon_type;  // the add-on type word the group stands for
  bool required = false;
  std::int32_t min = 0;
  std::optional<std::int32_t> max;  // none: no limit
  std::optional<std::string> default_option_id;
  std::vector<ModifierOptionView> options;

  bool operator==(const ModifierGroupView&) const = default;
  static constexpr std::string_view json_name = "ModifierGroupView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ModifierGroupView;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(kind), VELTO_FIELD(addon_type),
                           VELTO_FIELD(required), VELTO_FIELD(min), VELTO_FIELD(max), VELTO_FIELD(default_option_id),
                           VELTO_FIELD(options));
  }
};

}  // namespace velto::recipe

template <>
struct velto::json::EnumWords<velto::recipe::ModifierGroupKind> {
  static constexpr std::array<std::string_view, 2> words{"addon", "optional"};
};

namespace velto::recipe {

// Whether an add-on type word alone makes a swap ("milk_type" and "coffee_type").
bool is_swappable_legacy_type(std::string_view addon_type);

// The options of the views whose add-on type equals `addon_type`, in list order.
std::vector<ModifierOptionView> addon_views_of_type(std::span<const ItemAddonView> views, std::string_view addon_type);

// The group "options" of the item's active optional fields (untranslated names), or none when no
// optional field is active.
std::optional<ModifierGroupView> optional_fields_group(std::span<const menu::OptionalFieldView> fields);

// The legacy path (without the "options" group) from the item's rule inputs and add-on views.
std::vector<ModifierGroupView> legacy_modifier_groups(const menu::MenuItemView& item, const rules::ItemContext& inputs,
                                                      std::span<const ItemAddonView> views);

// The catalog path (without "options"), group by group in list order:
//   - options listed: available ones whose id is no optional field of the item, or is one and also
//     an add-on of the menu; each named for the locale, priced as the item's add-on view of that
//     id, else at its own price. A group without a listed option is left out;
//   - a swap group: `effect` "swaps", a swappable `legacy_addon_type`, or any of its options (listed
//     or not) with a swap target. It allows one option (at least one when `min` is above 0) and
//     has the default option; its add-on type is the legacy type, else the type of its first
//     option that is a menu add-on with a swap target;
//   - any other group: the legacy type as add-on type; at most 1 when "single" without `max`,
//     else `max`; no default option;
//   - the name for the locale, else the legacy type, else "extra"; the minimum at least 0.
std::vector<ModifierGroupView> unified_modifier_groups(std::span<const menu::UnifiedGroup> groups,
                                                       const menu::MenuItemView& item,
                                                       std::span<const menu::AddonItemView> addons,
                                                       const rules::ItemContext& inputs,
                                                       std::span<const ItemAddonView> views, std::string_view locale);

// The item's groups: the catalog path when the first entry of the menu's unified document with
// the item's id has a group, else the legacy path; then "options" when the item has an active
// optional field. Rule inputs and add-on views over the menu's whole add-on list; names for the
// menu's locale.
std::vector<ModifierGroupView> item_modifier_groups(const menu::SharedMenu& menu, const menu::MenuItemView& item);

// item_modifier_groups(menu, item) of `item`, an element of `menu.items`, without a copy: made once
// per menu and item and kept in the menu (`SharedMenu::rule_inputs`), valid as long as the menu. A
// menu never changes once built, so a pulled catalog, a new menu, is read afresh. Thread-safe. An
// item that is no element of `menu.items` fails the precondition.
const std::vector<ModifierGroupView>& menu_modifier_groups(const menu::SharedMenu& menu, const menu::MenuItemView& item);

// Whether some group of item_modifier_groups(menu, item) has a minimum above 0, read from the
// minimums alone: of the catalog path, a group with `min` above 0; of the legacy path, a slot with
// `min_selections` above 0 ("options" and the "type:" groups have none). Only such a group can
// still need a choice, so without one no group need be built.
bool item_may_need_choice(const menu::SharedMenu& menu, const menu::MenuItemView& item);

// The same for the item of that id (byte for byte, the first); validation ("item", "unknown item")
// when the menu has none.
Result<std::vector<ModifierGroupView>> list_item_modifier_groups(const menu::SharedMenu& menu, std::string_view item_id);

// How much a selection takes from one group: the chosen units, and the group's minimum.
struct GroupSelectionCount {
  std::string group_id;
  std::int64_t selected = 0;
  std::int32_t min = 0;

  bool operator==(const GroupSelectionCount&) const = default;
};

// Per group in order: of an `optional` group, each given optional field id that is one of its
// options counts 1 (an id given twice counts twice); of an `addon` group, each selection of one of
// its options counts its quantity, a quantity below 2 counting 1. Sums saturate.
std::vector<GroupSelectionCount> group_selection_counts(std::span<const ModifierGroupView> groups,
                                                        std::span<const rules::AddonSelection> addons,
                                                        std::span<const std::string> optional_field_ids);

}  // namespace velto::recipe
