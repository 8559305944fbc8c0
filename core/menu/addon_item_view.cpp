/*
 * Builds the view of one cached add-on in a single pass, the scalar fields first and then the
 * ingredient lines, and leaves the source unchanged.
 */
#include "core/menu/addon_item_view.h"

#include "core/menu/json_quantity.h"
#include "rules/catalog.h"

namespace velto::menu {

AddonItemView addon_item_view(const FullAddon& addon, std::string_view locale) {
  AddonItemView view{.id = addon.id.to_string(),
                     .name = rules::pick_translation(addon.name_translations, addon.name, locale),
                     .addon_type = addon.addon_type,
                     .default_price = addon.default_price,
                     .is_active = addon.is_active,
                     .ingredients = {}};
  view.ingredients.reserve(addon.ingredients.size());
  for (const FullAddonIngredient& line : addon.ingredients) {
    // The presence test comes first because reading through an empty optional is undefined. A
    // missing id and "" both end as nullopt, so readers have one case to test.
    const bool has_id = line.org_ingredient_id && !line.org_ingredient_id->empty();
    view.ingredients.push_back({.ingredient_name = line.ingredient_name,
                                .ingredient_unit = line.ingredient_unit,
                                .org_ingredient_id = has_id ? line.org_ingredient_id : std::nullopt,
                                .quantity_used = json_quantity(line.quantity_used).value_or(0.0)});
  }
  return view;
}

}  // namespace velto::menu
