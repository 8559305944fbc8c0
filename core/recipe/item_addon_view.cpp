#include "core/recipe/item_addon_view.h"

namespace velto::recipe {

std::optional<ItemAddonView> item_addon_view_step(const menu::AddonItemView& addon, const rules::ItemContext& item) {
  if (!addon.is_active) return std::nullopt;
  return ItemAddonView{
      .id = addon.id,
      .name = addon.name,
      .addon_type = addon.addon_type,
      .price_minor = rules::configured_unit_price(item, std::nullopt, addon.id).value_or(addon.default_price)};
}

}  // namespace velto::recipe
