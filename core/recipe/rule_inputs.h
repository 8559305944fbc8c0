// The item rule inputs: one menu item and the menu's add-ons as the shared rules read them, a
// `rules::ItemContext` (the item's `ItemView` and one `OptionView` per add-on of the list, in list
// order). Every request that configures, prices or explains an item builds them first.
//
// A view the catalog delivered (its "pricing" member) is taken as it is; an item or add-on of an
// older catalog without one gets a view derived from its menu record, so the rules always see
// records of one shape. The options include add-ons the item does not allow and inactive ones.
// Everything is a deep copy: the result shares nothing with the menu. Pure; texts compare byte
// for byte; nothing fails.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/menu/addon_item_view.h"
#include "core/menu/menu_item_view.h"
#include "core/menu/shared_menu.h"
#include "rules/catalog.h"
#include "rules/configured_item.h"

namespace velto::recipe {

// The rule inputs of `item` over `addons` (as a rule the menu's add-on list; a caller that needs no
// option views passes none), with the views `menu` delivered:
//   - options: per add-on, a copy of its delivered option view, else its legacy view;
//   - item: a copy of its delivered item view with every base candidate refreshed from the first
//     option view of its id (rules::refresh_base_candidates), else its legacy view.
rules::ItemContext build_rule_inputs(const menu::SharedMenu& menu, const menu::MenuItemView& item,
                                     std::span<const menu::AddonItemView> addons);

// The rule inputs of `item`, an element of `menu.items`, over the menu's whole add-on list, as
// build_rule_inputs(menu, item, menu.addons) gives them, without a copy: made once per menu and
// item and kept in the menu (`SharedMenu::rule_inputs`), valid as long as the menu. Thread-safe.
// An item that is no element of `menu.items` fails the precondition.
rules::ItemContextRef menu_rule_inputs(const menu::SharedMenu& menu, const menu::MenuItemView& item);

// The options of `item`'s catalog-document groups (menu::find_unified_item) that the menu's add-on
// list lacks, in document order, each once: its view from the catalog's pricing when it has one,
// else its id, its name in the menu's locale, its group's add-on type as `kind` (empty without
// one), its price and its group's id. Options marked unavailable, ids of the item's own optional
// fields and ids already in the add-on list are left out.
std::vector<rules::OptionView> catalog_document_options(const menu::SharedMenu& menu, const menu::MenuItemView& item);

// menu_rule_inputs of `item` with catalog_document_options after the add-on list's views, so that
// what its groups offer prices and checks like any add-on; the same as menu_rule_inputs for an
// item that has none. Made once per menu and item and kept in the menu; thread-safe. The same
// precondition as menu_rule_inputs.
rules::ItemContextRef menu_item_rule_inputs(const menu::SharedMenu& menu, const menu::MenuItemView& item);

// The option view of an add-on without a delivered one: its id, name, type as `kind` and default
// price; no group, effect, swap category or replaced ingredient; its ingredient lines without
// quantities; no sized lines. A "milk_type" or "coffee_type" add-on thereby swaps the milk or the
// coffee bean.
rules::OptionView legacy_option_view(const menu::AddonItemView& addon);

// The item view of an item without a delivered one:
//   - `branch_price` the base price (so the base price, not the cheapest size, prices the item);
//   - one size per menu size (price = its override), or the one size "one_size" at the base
//     price, active, when the item has none;
//   - one recipe line per row with a size label, and per row without one a line for every label
//     of L: the rows' distinct labels in order of appearance, then the sizes' labels not yet in
//     it. Rows keep their order; an empty category is none;
//   - `default_recipe_size`: none without recipe rows; else the first size, active ones first,
//     whose label some row names; else the first row label; else (no row has a label) the first
//     size, active ones first;
//   - `bases`: per distinct ingredient id of the rows, in order of appearance, the add-ons (active
//     ones first, list order kept) with an ingredient of that id; ids no add-on has are left out;
//   - one optional view per active optional field; no groups (see modifier_groups.h).
rules::ItemView legacy_item_view(const menu::MenuItemView& item, std::span<const menu::AddonItemView> addons);

}  // namespace velto::recipe
