// Configured lines: what the item sheet asks of the cart while a seller configures an item (a
// size, add-ons with quantities, optional fields): the price preview, the modifier groups and the
// check of the choices against them, and the replacement of a cart line opened for editing.
//
// Guarantees:
//   - The preview, the groups and the check read the menu only and write nothing.
//   - A replacement changes the cart under the cart lock in one transaction: a refused
//     replacement (an unknown item, a line worth less than nothing or beyond the 64-bit range, a
//     line key the cart no longer has) writes nothing.
//   - A replaced line keeps its place in the cart, unless its new configuration equals another
//     line's, which then gains its quantity. It keeps the old line's staff mark (or its absence)
//     when the item is the same; for another item it keeps its own. Deal cuts, deal names and
//     kitchen notes do not come along; the follow-up of a line change recomputes the deals.
//
// Money is signed 64-bit minor units. Texts: "unknown item" (field "item"), "that line is no
// longer in the cart" and the texts of check_line_not_negative (field "line").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/stored_line.h"
#include "core/menu/shared_menu.h"
#include "core/recipe/modifier_groups.h"
#include "rules/configured_item.h"

namespace velto::cart {

// One priced extra of a preview, wire fields in order.
struct LinePriceRowView {
  std::string label;
  std::int64_t amount_minor = 0;

  bool operator==(const LinePriceRowView&) const = default;
};

// One chosen piece of a line: kind "size", "addon" or "optional".
struct LineSummaryPartView {
  std::string kind;
  std::string id;
  std::string label;

  bool operator==(const LineSummaryPartView&) const = default;
};

// The preview of one configured line, wire fields in order.
struct LinePreviewView {
  std::int64_t each_minor = 0;    // unit price + extras
  std::int64_t extras_minor = 0;  // of one unit
  std::int64_t total_minor = 0;
  std::int64_t qty = 0;
  std::int64_t base_minor = 0;  // with a size: the item's from-price; else the unit price
  std::optional<std::string> size_label;  // none for no size or an empty label
  std::int64_t size_delta_minor = 0;      // with a size: unit price - from-price; else 0
  std::vector<LinePriceRowView> rows;
  std::vector<LineSummaryPartView> parts;

  bool operator==(const LinePreviewView&) const = default;
};

// A modifier group that the choices break, wire fields in order.
struct GroupViolationView {
  std::string group_id;
  std::string group_name;
  std::int32_t min = 0;  // the effective minimum: at least 1 for a required group, else at least 0
  std::optional<std::int32_t> max;
  std::int64_t chosen = 0;

  bool operator==(const GroupViolationView&) const = default;
};

// An add-on's label: its name, and from quantity 2 on, a space, "×" and the quantity ("Oat milk ×2").
std::string line_label_with_qty(std::string_view name, std::int64_t qty);

// The preview of a built line, `from_price_minor` the item's cheapest size price. Fails only with
// validation "line" when a figure leaves the 64-bit range.
Result<LinePreviewView> line_preview(const StoredLine& line, std::int64_t from_price_minor);

// Per group in order, the groups whose chosen count (recipe::group_selection_counts) is below the
// effective minimum or above a maximum. Empty: the choices are valid.
std::vector<GroupViolationView> group_violations(std::span<const recipe::ModifierGroupView> groups,
                                                 std::span<const rules::AddonSelection> addons,
                                                 std::span<const std::string> optional_field_ids);

// The item's groups checked against the choices; validation "item" "unknown item" for an id the
// menu does not have.
Result<std::vector<GroupViolationView>> item_selection_violations(const menu::SharedMenu& menu,
                                                                  std::string_view item_id,
                                                                  std::span<const rules::AddonSelection> addons,
                                                                  std::span<const std::string> optional_field_ids);

// The refusal of choices that break the item's groups, in `locale`: validation "selections" with
// the first broken group's name and what it asks ("Milk: Required · At least 1", "Extras: That's
// the most you can choose. · At most 2"), as the item sheet words it; none when every group is
// kept, and the look-up's error for an id the menu does not have.
Result<std::optional<VeltoError>> selections_refusal(const menu::SharedMenu& menu, std::string_view item_id,
                                                     std::span<const rules::AddonSelection> addons,
                                                     std::span<const std::string> optional_field_ids,
                                                     std::string_view locale);

// The preview of the item with the choice (quantity below 2 shows 1); validation "item" "unknown
// item" for an id the menu does not have.
Result<LinePreviewView> build_line_preview(const menu::SharedMenu& menu, std::string_view item_id,
                                           const std::optional<std::string>& size_label,
                                           std::span<const rules::AddonSelection> addons,
                                           std::span<const std::string> optional_field_ids, std::int64_t qty);

// The item built with the choice (build_line_from_item) in place of the line with that key
// (replace_cart_line), then the follow-up of a changed line, all under the cart lock in one
// transaction. The menu is read first; its failure is returned.
Result<std::vector<CartLineView>> replace_configured_line(const CartEnv& env, std::string_view table_id,
                                                          std::string_view line_key, std::string_view item_id,
                                                          const std::optional<std::string>& size_label,
                                                          std::span<const rules::AddonSelection> addons,
                                                          std::span<const std::string> optional_field_ids,
                                                          std::int64_t qty, const std::optional<std::string>& notes);

}  // namespace velto::cart
