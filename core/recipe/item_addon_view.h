// The add-ons one menu item offers, priced for that item (`ItemAddonView`), and the step that makes
// one from an add-on item of the catalog.
//
// Money is signed 64-bit minor units.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/menu/addon_item_view.h"
#include "core/menu/shared_menu.h"
#include "rules/configured_item.h"

namespace velto::recipe {

struct ItemAddonView {
  std::string id;
  std::string name;
  std::string addon_type;  // the UI groups the item's add-ons by it
  std::int64_t price_minor = 0;

  bool operator==(const ItemAddonView&) const = default;
};

// The view of one catalog add-on for the item: none when the add-on is inactive; otherwise its id,
// name and type, priced as the item configured with that add-on alone and no size
// (`configured_unit_price`), or at the add-on's own price when the item cannot price it. Applied
// to the catalog's add-ons in order, it keeps their order.
std::optional<ItemAddonView> item_addon_view_step(const menu::AddonItemView& addon, const rules::ItemContext& item);

// The step over the whole add-on list, whatever the item allows: one view per active add-on, in
// list order. `inputs` are the item's rule inputs over the same list. Each add-on is priced on a
// context that holds only its own option view (the first of its id), which prices it exactly as
// the whole list would, so the cost grows with the list and not with its square.
std::vector<ItemAddonView> item_addon_views(const rules::ItemContext& inputs, std::span<const menu::AddonItemView> addons);

// The add-on views of the menu's item of that id (the first, byte for byte): item_addon_views over
// the menu's add-ons with the item's rule inputs (recipe/rule_inputs.h). Validation ("item",
// "unknown item") when the menu has no such item, an empty menu included.
Result<std::vector<ItemAddonView>> list_item_addons(const menu::SharedMenu& menu, std::string_view item_id);

}  // namespace velto::recipe
