/*
 * Decides whether a resolved cart line can be weighed as a staff drink and, if so, builds its
 * candidate. A swap on any add-on rejects the line before anything is copied; otherwise the
 * add-ons are filtered by keeps_addon and repriced one by one, in line order.
 */
#include "core/cart/staff_drink_candidate.h"

#include <algorithm>

#include "rules/configured_item.h"

namespace velto::cart {

namespace {

bool has_swap_target(const std::unordered_map<std::string, rules::OptionView>& catalog_options, const std::string& id) {
  auto entry = catalog_options.find(id);
  return entry != catalog_options.end() && rules::option_swap_target(entry->second).has_value();
}

// Only an id among the item's option ids needs a catalog entry; any other id is kept without
// looking at the catalog.
bool keeps_addon(std::string_view id, std::span<const std::string> item_option_ids,
                 std::span<const menu::AddonItemView> catalog_addons) {
  if (std::ranges::find(item_option_ids, id) == item_option_ids.end()) return true;
  return std::ranges::find(catalog_addons, id, &menu::AddonItemView::id) != catalog_addons.end();
}

}  // namespace

std::optional<StaffDrinkCandidate> staff_drink_candidate_step(
    const RuleInputLine& line, const std::unordered_map<std::string, rules::OptionView>& catalog_options,
    std::span<const std::string> item_option_ids, std::span<const menu::AddonItemView> catalog_addons,
    std::span<const recipe::ItemAddonView> addon_views) {
  if (std::ranges::any_of(line.addons,
                          [&](const RuleInputAddon& a) { return has_swap_target(catalog_options, a.id); })) {
    return std::nullopt;
  }
  StaffDrinkCandidate out{
      .item_id = line.item_id, .name = line.name, .size_label = line.size_label, .qty = line.qty, .flag = line.flag};
  for (const RuleInputAddon& addon : line.addons) {
    if (!keeps_addon(addon.id, item_option_ids, catalog_addons)) continue;
    RuleInputAddon& kept = out.addons.emplace_back(addon);
    // The search stops at the first match, so with two views of one id, priced 1000 and 9, the
    // add-on costs 1000. The marks keep their copied values.
    auto view = std::ranges::find(addon_views, addon.id, &recipe::ItemAddonView::id);
    if (view != addon_views.end()) kept.price_minor = view->price_minor;
  }
  return out;
}

}  // namespace velto::cart
