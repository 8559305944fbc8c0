// Adding menu items to a cart, and the steps that turn a menu item and a choice into a stored
// line (the configured-line replacement, its preview and the combos reuse them).
//
// Guarantees:
//   - Every addition enters the lines through insert_or_merge_line: the first line with the new
//     line's key (cart_lines.h) takes the added quantity and keeps everything else (its prices,
//     names and deal fields); otherwise the line is appended. The merged quantity and the line's
//     total are checked: a line worth less than nothing, or whose total or quantity leaves the
//     64-bit range, is refused (validation "line") and nothing is written.
//   - The Store-level forms hold the cart lock and write in one transaction (cart_conn.h), then
//     run the line-change follow-up (line_changes.h) in the same transaction; the menu is read
//     before either lock is taken.
//
//   | call                   | menu fails         | item not on the menu               |
//   |------------------------|--------------------|------------------------------------|
//   | add_item_to_cart       | the plain line     | the plain line from the arguments  |
//   | add_configured_to_cart | that failure       | validation "item" "unknown item"   |
//
// The plain line: the given id, name and price, quantity 1, nothing else. A menu item's line is
// build_line_from_item. Answers: the views of the cart's lines, without kitchen notes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/cart_lines.h"
#include "core/cart/stored_line.h"
#include "core/menu/shared_menu.h"
#include "rules/configured_item.h"

namespace velto::cart {

inline constexpr std::string_view kUnknownItemText = "unknown item";

Result<std::vector<CartLineView>> add_item_to_cart(const CartEnv& env, std::string_view table_id,
                                                   std::string_view item_id, std::string_view name,
                                                   std::int64_t price_minor);

Result<std::vector<CartLineView>> add_configured_to_cart(const CartEnv& env, std::string_view table_id,
                                                         std::string_view item_id,
                                                         const std::optional<std::string>& size_label,
                                                         std::span<const rules::AddonSelection> addons,
                                                         std::span<const std::string> optional_field_ids,
                                                         std::int64_t qty, const std::optional<std::string>& notes);

// The line one tap of `item_id` adds: the menu item's line with nothing chosen, else (no menu, or
// an item it lacks) the plain line of the arguments.
StoredLine tapped_item_line(const menu::SharedMenu* menu, std::string_view item_id, std::string_view name,
                            std::int64_t price_minor);

// A menu item with a choice as a stored line: priced add-ons and optionals from the resolution
// over the item's options with those of its catalog-document groups (recipe::menu_item_rule_inputs;
// a resolution that fails counts as nothing chosen), the unit price the item's price at the size
// (rules::cheapest_size_price), else its own price; quantity below 2 becomes 1; size and notes as
// given; no staff mark, combo or deal. Never fails.
StoredLine build_line_from_item(const menu::SharedMenu& menu, const menu::MenuItemView& item,
                                const std::optional<std::string>& size_label,
                                std::span<const rules::AddonSelection> addons,
                                std::span<const std::string> optional_field_ids, std::int64_t qty,
                                const std::optional<std::string>& notes);

// The choice as the item context can resolve it: add-ons the context holds (in given order, as
// given); optional field ids in given order without repeats, then the add-on selections that name
// one of the item's optional fields and no catalog add-on (when the catalog has add-ons).
rules::ItemSelection build_item_selection(std::span<const menu::OptionalFieldView> item_optionals,
                                          std::span<const menu::AddonItemView> catalog_addons,
                                          rules::ItemContextRef context,
                                          const std::optional<std::string>& size_label,
                                          std::span<const rules::AddonSelection> addons,
                                          std::span<const std::string> optional_field_ids);

// The resolved parts as stored add-ons (name from the first catalog add-on of the id, else from
// the first of `options` of the id, else "") and the chosen optionals that are fields of the item
// (name from the field).
std::pair<std::vector<StoredAddon>, std::vector<StoredOptional>> stored_addons_and_optionals(
    const menu::MenuItemView& item, std::span<const menu::AddonItemView> catalog_addons,
    const rules::ConfiguredItem& configured, std::span<const rules::OptionView> options = {});

// Merges or appends `line` in the context's lines and stores them (held connection, no follow-up).
Result<std::vector<CartLineView>> insert_or_merge_line(const CartConn& db, std::string_view table_id,
                                                       const StoredLine& line);
// insert_or_merge_line answering the lines as stored (change_lines' step).
Result<SharedLines> insert_or_merge_stored_line(const CartConn& db, std::string_view table_id,
                                                const StoredLine& line);

}  // namespace velto::cart
