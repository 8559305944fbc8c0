/*
 * Turns a tapped or configured menu item into a stored line and puts it into a cart. The two
 * Store-level calls load the menu, build the line in memory and hand it to add_line, which runs
 * the insertion as a step of change_lines. Building goes in stages: the item's rule context is
 * gathered, the choice is reduced to what that context knows, the rules resolve and price it, and
 * the result is rewritten as stored add-ons and optionals. Insertion checks the line, loads the
 * cart's lines, merges and stores, and the first failure ends it.
 */
#include "core/cart/add_item.h"

#include <algorithm>

#include "core/cart/cart_lines.h"
#include "core/cart/line_changes.h"
#include "core/recipe/rule_inputs.h"

namespace velto::cart {
namespace {

StoredLine plain_line(std::string_view item_id, std::string_view name, std::int64_t price_minor) {
  StoredLine line;
  line.item_id = std::string(item_id);
  line.name = std::string(name);
  line.unit_price_minor = price_minor;
  line.qty = 1;
  return line;
}

// Puts `line` into the cart in one transaction with the follow-up of an addition.
Result<std::vector<CartLineView>> add_line(const CartEnv& env, std::string_view table_id, const StoredLine& line) {
  // The step answers the lines as stored, not views; change_lines gives the views back, so
  // insert_or_merge_line would convert too early here.
  return change_lines(env, table_id, LineChange::added,
                      [&](const CartConn& db) { return insert_or_merge_stored_line(db, table_id, line); });
}

}  // namespace

Result<std::vector<CartLineView>> insert_or_merge_line(const CartConn& db, std::string_view table_id,
                                                       const StoredLine& line) {
  auto lines = insert_or_merge_stored_line(db, table_id, line);
  if (!lines) return fail(std::move(lines.error()));
  return cart_line_views(**lines);
}

Result<SharedLines> insert_or_merge_stored_line(const CartConn& db, std::string_view table_id,
                                                const StoredLine& line) {
  // The line is checked on its own before the cart is read, so a refused one costs no load.
  if (auto ok = check_line_not_negative(line); !ok) return fail(std::move(ok.error()));
  auto lines = load_cart_lines_to_change(db, table_id);
  if (!lines) return fail(std::move(lines.error()));
  // The merge changes only the loaded lines in memory. Its failure must return before the store
  // below, or a half-made change could be written.
  if (auto merged = merge_line(*lines, line); !merged) return fail(std::move(merged.error()));
  return store_shared_cart_lines(db, table_id, std::move(*lines));
}

Result<std::vector<CartLineView>> add_item_to_cart(const CartEnv& env, std::string_view table_id,
                                                   std::string_view item_id, std::string_view name,
                                                   std::int64_t price_minor) {
  // A menu that cannot be read leaves the plain line.
  auto menu = menu::load_menu_items(env.menu, env.locale, env.menu_sources);
  // A failed load and a loaded but null menu both arrive as a null pointer, so a tap still adds a
  // line in either case.
  return add_line(env, table_id, tapped_item_line(menu ? menu->get() : nullptr, item_id, name, price_minor));
}

StoredLine tapped_item_line(const menu::SharedMenu* menu, std::string_view item_id, std::string_view name,
                            std::int64_t price_minor) {
  const menu::MenuItemView* item = menu ? menu::find_menu_item(*menu, item_id) : nullptr;
  // An item is found only through a non-null menu, so dereferencing the menu here needs no check
  // of its own.
  return item ? build_line_from_item(*menu, *item, std::nullopt, {}, {}, 1, std::nullopt)
              : plain_line(item_id, name, price_minor);
}

Result<std::vector<CartLineView>> add_configured_to_cart(const CartEnv& env, std::string_view table_id,
                                                         std::string_view item_id,
                                                         const std::optional<std::string>& size_label,
                                                         std::span<const rules::AddonSelection> addons,
                                                         std::span<const std::string> optional_field_ids,
                                                         std::int64_t qty, const std::optional<std::string>& notes) {
  auto menu = menu::load_menu_items(env.menu, env.locale, env.menu_sources);
  if (!menu) return fail(std::move(menu.error()));
  // Unlike a failed load, which returns its own error above, a null menu ends in the same refusal
  // as an unknown item.
  const menu::MenuItemView* item = *menu ? menu::find_menu_item(**menu, item_id) : nullptr;
  if (!item) return fail(VeltoError::validation("item", std::string(kUnknownItemText)));
  return add_line(env, table_id, build_line_from_item(**menu, *item, size_label, addons, optional_field_ids, qty, notes));
}

StoredLine build_line_from_item(const menu::SharedMenu& menu, const menu::MenuItemView& item,
                                const std::optional<std::string>& size_label,
                                std::span<const rules::AddonSelection> addons,
                                std::span<const std::string> optional_field_ids, std::int64_t qty,
                                const std::optional<std::string>& notes) {
  const rules::ItemContextRef context = recipe::menu_item_rule_inputs(menu, item);
  const rules::ItemSelection selection =
      build_item_selection(item.optional_fields, menu.addons, context, size_label, addons, optional_field_ids);
  StoredLine line;
  // When the resolution fails, only the add-ons and optionals stay empty; the price, quantity,
  // size and notes below are still set, so the line is added all the same.
  if (auto configured = rules::resolve_configured_item(context, selection)) {
    auto [stored_addons, stored_optionals] = stored_addons_and_optionals(item, menu.addons, *configured, context.options);
    line.addons = std::move(stored_addons);
    line.optionals = std::move(stored_optionals);
  }
  const std::optional<std::string_view> size =
      size_label ? std::optional<std::string_view>(*size_label) : std::nullopt;
  line.item_id = item.id;
  line.name = item.name;
  // This is the item's price alone. Add-on and optional prices are not summed in; they stay on
  // their own stored entries.
  line.unit_price_minor = rules::cheapest_size_price(*context.item, size).value_or(item.base_price_minor);
  // A quantity of 0 or -3 becomes 1 and 5 stays 5, so an addition cannot lower the quantity of the
  // line it merges into.
  line.qty = qty >= 2 ? qty : 1;
  line.size_label = size_label;
  line.notes = notes;
  return line;
}

rules::ItemSelection build_item_selection(std::span<const menu::OptionalFieldView> item_optionals,
                                          std::span<const menu::AddonItemView> catalog_addons,
                                          rules::ItemContextRef context,
                                          const std::optional<std::string>& size_label,
                                          std::span<const rules::AddonSelection> addons,
                                          std::span<const std::string> optional_field_ids) {
  rules::ItemSelection selection;
  selection.size_label = size_label;
  for (const rules::AddonSelection& a : addons) {
    // An id the context lacks is dropped without an error. Repeated add-ons are kept, unlike the
    // optional field ids below.
    if (rules::find_addon_option(context, a.addon_id)) selection.addons.push_back(a);
  }
  // Keeps the first occurrence and its place: ids "a", "b", "a" followed by an add-on selection
  // "b" give "a", "b".
  auto take = [&](const std::string& id) {
    auto& ids = selection.optional_field_ids;
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  for (const std::string& id : optional_field_ids) take(id);
  if (!item_optionals.empty()) {
    for (const rules::AddonSelection& a : addons) {
      const bool is_field = std::any_of(item_optionals.begin(), item_optionals.end(),
                                        [&](const menu::OptionalFieldView& f) { return f.id == a.addon_id; });
      // An id that is both a field and a catalog add-on counts as an add-on here, even if the
      // context did not hold it above; it becomes an optional only when listed in
      // optional_field_ids.
      const bool is_catalog_addon = std::any_of(catalog_addons.begin(), catalog_addons.end(),
                                                [&](const menu::AddonItemView& c) { return c.id == a.addon_id; });
      // Only the id carries over, so a quantity given with the selection has no effect on the
      // optional.
      if (is_field && !is_catalog_addon) take(a.addon_id);
    }
  }
  return selection;
}

std::pair<std::vector<StoredAddon>, std::vector<StoredOptional>> stored_addons_and_optionals(
    const menu::MenuItemView& item, std::span<const menu::AddonItemView> catalog_addons,
    const rules::ConfiguredItem& configured, std::span<const rules::OptionView> options) {
  std::pair<std::vector<StoredAddon>, std::vector<StoredOptional>> out;
  for (const rules::ConfiguredPart& part : configured.parts) {
    std::string name;
    const auto addon = std::find_if(catalog_addons.begin(), catalog_addons.end(),
                                    [&](const menu::AddonItemView& c) { return c.id == part.option_id; });
    if (addon != catalog_addons.end()) {
      name = addon->name;
    } else {
      const auto option = std::find_if(options.begin(), options.end(),
                                       [&](const rules::OptionView& o) { return o.id == part.option_id; });
      if (option != options.end()) name = option->name;
    }
    // A part found in neither list is still stored, with an empty name, because its price and
    // quantity come from the resolution and must not be lost.
    out.first.push_back(StoredAddon{part.option_id, std::move(name), part.unit_price_minor, part.qty});
  }
  for (const rules::ChosenOptional& chosen : configured.optionals) {
    const auto field = std::find_if(item.optional_fields.begin(), item.optional_fields.end(),
                                    [&](const menu::OptionalFieldView& f) { return f.id == chosen.id; });
    // The name comes from the item's field and the price from the resolution. A chosen id that is
    // no field of the item is left out, where an unnamed add-on is kept.
    if (field != item.optional_fields.end()) out.second.push_back(StoredOptional{field->id, field->name, chosen.price_minor});
  }
  return out;
}

}  // namespace velto::cart
