// The recipe of one configured item (`recipe_for_selection`): the base recipe's ingredients for the
// chosen size, changed by the chosen swaps (oat milk for milk), extended by the chosen add-ons (an
// extra shot) and the chosen optional fields. The item sheet's recipe and the printed recipe chit
// of a cart line both use it.
//
// Lines in order: the base rows of the recipe size (rows without a size label count for every
// size; the size is the given one, else the item view's default recipe size, else "one_size"),
// each add-on ingredient after them, then the optional fields' lines. A swap rewrites the base
// lines of its category in place (quantity and position kept, the add-on's name as source). An
// added line of a category that follows the base ("milk", "coffee_bean", the swapped categories)
// takes the base line's ingredient, its quantity converted into the base's unit (three decimals)
// when the units convert. Lines are never merged or sorted; quantities are not rounded otherwise.
// Irregular input (an unknown option, a failed resolution, an optional field without ingredient
// data) gives fewer lines, never a failure. Pure.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "core/menu/addon_item_view.h"
#include "core/menu/full_addon.h"
#include "core/menu/menu_item_view.h"
#include "core/menu/shared_menu.h"
#include "rules/configured_item.h"

namespace velto::recipe {

// One line of a computed recipe, fields in wire order. `source`: "base" for the base recipe,
// "addon" for an add-on's own ingredient, the add-on's name for a swapped ingredient, the optional
// field's name for an optional field. `base`: from the base recipe and not swapped.
struct ComputedRecipeLineView {
  std::string name;
  std::string unit;
  double quantity = 0;
  std::string source;
  bool base = false;

  bool operator==(const ComputedRecipeLineView&) const = default;
  static constexpr std::string_view json_name = "ComputedRecipeLineView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ComputedRecipeLineView;
    return std::make_tuple(VELTO_FIELD(name), VELTO_FIELD(unit), VELTO_FIELD(quantity), VELTO_FIELD(source),
                           VELTO_FIELD(base));
  }
};

// What one configured item is made of. `inputs` are the item's rule inputs over `addons` (the
// menu's add-on list); `categories` the menu's ingredient categories per add-on id.
std::vector<ComputedRecipeLineView> recipe_lines_for(const menu::MenuItemView& item,
                                                     std::span<const menu::AddonItemView> addons,
                                                     const menu::AddonIngredientIndex& categories,
                                                     const rules::ItemContext& inputs,
                                                     const std::optional<std::string>& size_label,
                                                     std::span<const rules::AddonSelection> selections,
                                                     std::span<const std::string> optional_field_ids);

// The recipe of the menu's item of that id (the first), with the menu's add-ons, categories and
// views; validation ("item", "unknown item") when the menu has none.
Result<std::vector<ComputedRecipeLineView>> recipe_for_selection(const menu::SharedMenu& menu, std::string_view item_id,
                                                                 const std::optional<std::string>& size_label,
                                                                 std::span<const rules::AddonSelection> selections,
                                                                 std::span<const std::string> optional_field_ids);

}  // namespace velto::recipe
