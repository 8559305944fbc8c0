/*
 * Prices a menu item's add-ons one at a time. The listing call finds the item and builds its rule
 * inputs, the list function narrows those to one option per add-on, and the step makes each view.
 */
#include "core/recipe/item_addon_view.h"

#include <string_view>
#include <unordered_map>

#include "core/recipe/rule_inputs.h"

namespace velto::recipe {

std::optional<ItemAddonView> item_addon_view_step(const menu::AddonItemView& addon, const rules::ItemContext& item) {
  if (!addon.is_active) return std::nullopt;
  return ItemAddonView{
      .id = addon.id,
      .name = addon.name,
      .addon_type = addon.addon_type,
      .price_minor = rules::configured_unit_price(item, std::nullopt, addon.id).value_or(addon.default_price)};
}

std::vector<ItemAddonView> item_addon_views(const rules::ItemContext& inputs, std::span<const menu::AddonItemView> addons) {
  std::unordered_map<std::string_view, const rules::OptionView*> first;
  first.reserve(inputs.options.size());
  // try_emplace keeps the first view of a repeated id. Keys and pointers refer into `inputs`,
  // which must stay unchanged while the map is used.
  for (const rules::OptionView& o : inputs.options) first.try_emplace(o.id, &o);
  rules::ItemContext alone{inputs.item, {}};
  std::vector<ItemAddonView> out;
  for (const menu::AddonItemView& addon : addons) {
    if (!addon.is_active) continue;
    // The context is reused, so the previous add-on's option must go first; an add-on without an
    // option view is priced with none.
    alone.options.clear();
    if (auto it = first.find(addon.id); it != first.end()) alone.options.push_back(*it->second);
    if (auto view = item_addon_view_step(addon, alone)) out.push_back(std::move(*view));
  }
  return out;
}

Result<std::vector<ItemAddonView>> list_item_addons(const menu::SharedMenu& menu, std::string_view item_id) {
  const menu::MenuItemView* item = menu::find_menu_item(menu, item_id);
  if (item == nullptr) return std::unexpected(VeltoError::validation("item", "unknown item"));
  return item_addon_views(build_rule_inputs(menu, *item, menu.addons), menu.addons);
}

}  // namespace velto::recipe
