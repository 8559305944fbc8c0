/*
 * Prices an item as the seller configures it, checks the choices against the item's modifier
 * groups, and puts a newly configured line in place of an old one. The preview and the replacement
 * both start from build_line_from_item, so the sheet shows figures of the same kind of line that
 * the cart stores. The check is layered: group_violations compares counts,
 * item_selection_violations finds the groups for it, and selections_refusal words the first broken
 * one. replace_configured_line does not run that check; it is a separate call.
 */
#include "core/cart/configured_line.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/wide_int.h"
#include "core/cart/add_item.h"
#include "core/cart/cart_lines.h"
#include "core/cart/line_changes.h"
#include "core/recipe/rule_inputs.h"
#include "core/text/catalog.h"

namespace velto::cart {

namespace {

// Callers compute in 128 bits, where a sum, difference or product of two 64-bit values cannot
// overflow, and narrow here. The order matters: doing the sum in 64 bits first would overflow
// before the test.
Result<std::int64_t> fits_or_refuse(i128 value) {
  auto narrow = to_i64(value);
  if (!narrow) return std::unexpected(VeltoError::validation("line", std::string(kLineTooLargeText)));
  return *narrow;
}

}  // namespace

std::string line_label_with_qty(std::string_view name, std::int64_t qty) {
  std::string label(name);
  if (qty >= 2) label += " \u00d7" + std::to_string(qty);
  return label;
}

// The figures add up for one unit: base plus size delta plus extras equals each. With a from-price
// of 400, a unit price of 500 and extras of 100, that is 400 + 100 + 100 = 600. Without a size the
// base is the unit price and the delta stays 0. The total comes from stored_line_total_minor, the
// same function that totals a stored line.
Result<LinePreviewView> line_preview(const StoredLine& line, std::int64_t from_price_minor) {
  LinePreviewView view;
  auto extras = pick_extras_minor(line.addons, line.optionals);
  auto total = stored_line_total_minor(line);
  if (!extras || !total) return std::unexpected(VeltoError::validation("line", std::string(kLineTooLargeText)));
  auto each = fits_or_refuse(i128(line.unit_price_minor) + *extras);
  if (!each) return std::unexpected(each.error());
  view.each_minor = *each;
  view.extras_minor = *extras;
  view.total_minor = *total;
  view.qty = line.qty;
  if (line.size_label && !line.size_label->empty()) view.size_label = line.size_label;
  if (view.size_label) {
    auto delta = fits_or_refuse(i128(line.unit_price_minor) - from_price_minor);
    if (!delta) return std::unexpected(delta.error());
    view.base_minor = from_price_minor;
    view.size_delta_minor = *delta;
  } else {
    view.base_minor = line.unit_price_minor;
  }
  // The size label serves as both id and text. It is added first, so the parts read size, add-ons,
  // optionals.
  if (view.size_label) view.parts.push_back({"size", *view.size_label, *view.size_label});
  for (const StoredAddon& a : line.addons) {
    std::string label = line_label_with_qty(a.name, a.qty);
    auto amount = fits_or_refuse(i128(a.price_modifier_minor) * a.qty);
    if (!amount) return std::unexpected(amount.error());
    // A free add-on gets no price row but is still listed as a part. The row copies the label, and
    // must do so before the next line moves it away.
    if (*amount != 0) view.rows.push_back({label, *amount});
    view.parts.push_back({"addon", a.addon_item_id, std::move(label)});
  }
  for (const StoredOptional& o : line.optionals) {
    if (o.price_minor != 0) view.rows.push_back({o.name, o.price_minor});
    view.parts.push_back({"optional", o.optional_field_id, o.name});
  }
  return view;
}

std::vector<GroupViolationView> group_violations(std::span<const recipe::ModifierGroupView> groups,
                                                 std::span<const rules::AddonSelection> addons,
                                                 std::span<const std::string> optional_field_ids) {
  // One count per group in the same order, so counts[i] belongs to groups[i] in the loop below.
  const std::vector<recipe::GroupSelectionCount> counts =
      recipe::group_selection_counts(groups, addons, optional_field_ids);
  std::vector<GroupViolationView> out;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const recipe::ModifierGroupView& g = groups[i];
    // The required flag lifts a minimum of 0 to 1. A required group with minimum 0 and maximum 2
    // is broken by 0 or 3 choices and kept by 1 or 2; without a maximum there is no upper limit.
    const std::int32_t min = std::max(g.min, g.required ? 1 : 0);
    const std::int64_t chosen = counts[i].selected;
    if (chosen < min || (g.max && chosen > *g.max)) out.push_back({g.id, g.name, min, g.max, chosen});
  }
  return out;
}

Result<std::vector<GroupViolationView>> item_selection_violations(const menu::SharedMenu& menu,
                                                                  std::string_view item_id,
                                                                  std::span<const rules::AddonSelection> addons,
                                                                  std::span<const std::string> optional_field_ids) {
  auto groups = recipe::list_item_modifier_groups(menu, item_id);
  if (!groups) return std::unexpected(groups.error());
  return group_violations(*groups, addons, optional_field_ids);
}

// The result has two layers, and a caller must look at both: an error means the check could not be
// made, while a value holds the refusal, or nothing when the choices are valid.
Result<std::optional<VeltoError>> selections_refusal(const menu::SharedMenu& menu, std::string_view item_id,
                                                     std::span<const rules::AddonSelection> addons,
                                                     std::span<const std::string> optional_field_ids,
                                                     std::string_view locale) {
  auto violations = item_selection_violations(menu, item_id, addons, optional_field_ids);
  if (!violations) return std::unexpected(violations.error());
  if (violations->empty()) return std::optional<VeltoError>();
  const GroupViolationView& v = violations->front();
  // A reported group is either below its minimum or above its maximum, so when this is false the
  // maximum is set and the 0 in value_or is not reached.
  const bool few = v.chosen < v.min;
  std::string limit = text::catalog_lookup(locale, few ? "order.at_least" : "order.at_most");
  const std::string count = std::to_string(few ? v.min : v.max.value_or(0));
  // Replaces the first placeholder, 7 characters long; a catalog text without one is used
  // unchanged.
  if (const auto at = limit.find("{count}"); at != std::string::npos) limit.replace(at, 7, count);
  return std::optional<VeltoError>(VeltoError::validation(
      "selections", v.group_name + ": " + text::catalog_lookup(locale, few ? "order.required" : "order.max_reached") +
                        " \u00b7 " + limit));
}

Result<LinePreviewView> build_line_preview(const menu::SharedMenu& menu, std::string_view item_id,
                                           const std::optional<std::string>& size_label,
                                           std::span<const rules::AddonSelection> addons,
                                           std::span<const std::string> optional_field_ids, std::int64_t qty) {
  const menu::MenuItemView* item = menu::find_menu_item(menu, item_id);
  if (item == nullptr) return std::unexpected(VeltoError::validation("item", std::string(kUnknownItemText)));
  // Built without notes, since the preview has no place for them.
  const StoredLine line = build_line_from_item(menu, *item, size_label, addons, optional_field_ids, qty, std::nullopt);
  const rules::ItemContext inputs = recipe::build_rule_inputs(menu, *item, menu.addons);
  // When no size gives a price, the item's base price stands in as the from-price.
  const std::int64_t from_price = rules::cheapest_size_price(inputs.item, std::nullopt).value_or(item->base_price_minor);
  return line_preview(line, from_price);
}

Result<std::vector<CartLineView>> replace_configured_line(const CartEnv& env, std::string_view table_id,
                                                          std::string_view line_key, std::string_view item_id,
                                                          const std::optional<std::string>& size_label,
                                                          std::span<const rules::AddonSelection> addons,
                                                          std::span<const std::string> optional_field_ids,
                                                          std::int64_t qty, const std::optional<std::string>& notes) {
  // The menu is read and the line built before change_lines is entered, so an unknown item is
  // refused without touching the cart. The item pointer leads into this menu, which has to stay
  // alive until the line is built.
  auto menu = menu::load_menu_items(env.menu, env.locale, env.menu_sources);
  if (!menu) return std::unexpected(menu.error());
  const menu::MenuItemView* item = menu::find_menu_item(**menu, item_id);
  if (item == nullptr) return std::unexpected(VeltoError::validation("item", std::string(kUnknownItemText)));
  StoredLine line = build_line_from_item(**menu, *item, size_label, addons, optional_field_ids, qty, notes);
  return change_lines(env, table_id, LineChange::changed, [&](const CartConn& db) {
    // Moves the line away, so the callback must not run twice.
    return replace_stored_line(db, table_id, line_key, std::move(line));
  });
}

}  // namespace velto::cart
