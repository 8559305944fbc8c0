/*
 * Builds a configured item's recipe in a fixed sequence: base rows are picked by size, the
 * selection is resolved by the rules, each resolved part rewrites or adds lines, added lines then
 * follow the base, and optional fields come last. Two parallel vectors carry the state, one in the
 * shape the rules read and one with each line's source and base flag, so a push to one needs a
 * push to the other at the same index. The entry by item id finds the item and builds its rule
 * inputs, then hands over to the same computation.
 */
#include "core/recipe/recipe_for_selection.h"

#include <algorithm>
#include <utility>

#include "core/recipe/rule_inputs.h"
#include "rules/recipe.h"

namespace velto::recipe {

namespace {

// A working line: the rules' quantity line (`from_addon` is "an add-on's own ingredient") with
// what brought it and whether it is still the base recipe's.
struct WorkLine {
  // Empty as long as the line is the base recipe's; the output then reads "base".
  std::optional<std::string> source;
  bool base = false;
};

// The result points into the caller's span. The first add-on wins when ids repeat, and null means
// that the list has none of that id.
const menu::AddonItemView* find_addon(std::span<const menu::AddonItemView> addons, std::string_view id) {
  auto it = std::find_if(addons.begin(), addons.end(), [&](const menu::AddonItemView& a) { return a.id == id; });
  return it == addons.end() ? nullptr : &*it;
}

}  // namespace

// `inputs` and `addons` have to describe the same add-ons: the options are resolved from the
// first, while ingredients and names are read from the second.
std::vector<ComputedRecipeLineView> recipe_lines_for(const menu::MenuItemView& item,
                                                     std::span<const menu::AddonItemView> addons,
                                                     const menu::AddonIngredientIndex& categories,
                                                     const rules::ItemContext& inputs,
                                                     const std::optional<std::string>& size_label,
                                                     std::span<const rules::AddonSelection> selections,
                                                     std::span<const std::string> optional_field_ids) {
  const std::string recipe_size = size_label                             ? *size_label
                                  : inputs.item.default_recipe_size ? *inputs.item.default_recipe_size
                                                                         : std::string("one_size");
  std::vector<rules::RecipeQuantityLine> lines;
  std::vector<WorkLine> work;
  for (const menu::RecipeLineView& row : item.recipe_lines) {
    if (row.size_label && *row.size_label != recipe_size) continue;
    lines.push_back({row.ingredient_name, row.ingredient_unit, row.category, row.org_ingredient_id, row.quantity_used, false});
    work.push_back({std::nullopt, true});
  }

  rules::ItemSelection selection;
  // The size is passed on as given, not as `recipe_size`, so an absent size stays absent for the
  // rules.
  selection.size_label = size_label;
  // Ids without an option view are dropped before resolving, so the known add-ons are resolved
  // without them.
  for (const rules::AddonSelection& a : selections) {
    if (rules::find_addon_option(inputs, a.addon_id) != nullptr) selection.addons.push_back(a);
  }
  const auto resolved = rules::resolve_configured_item(inputs, selection);
  // Without a resolution the base rows go out unchanged, and the optional fields are still added.
  if (resolved) {
    for (const rules::ConfiguredPart& part : resolved->parts) {
      const menu::AddonItemView* addon = find_addon(addons, part.option_id);
      if (addon == nullptr) continue;
      if (!part.swap) {
        // The category list runs parallel to the add-on's ingredients. A missing entry, a list
        // that is too short or an empty slot leaves "general".
        const auto index = categories.find(addon->id);
        for (std::size_t i = 0; i < addon->ingredients.size(); ++i) {
          const menu::AddonIngredientView& ing = addon->ingredients[i];
          std::string category = "general";
          if (index != categories.end() && i < index->second.size() && index->second[i]) category = *index->second[i];
          // The quantity is per unit of the add-on, so two shots of 9 g give 2 * 9 = 18 g. The
          // final flag marks the line as an add-on's own for resolve_recipe_lines.
          lines.push_back({ing.ingredient_name, ing.ingredient_unit, std::move(category), ing.org_ingredient_id,
                           static_cast<double>(part.qty) * ing.quantity_used, true});
          work.push_back({"addon", false});
        }
        continue;
      }
      // A swap to the recipe's own default leaves the base lines alone, so they still count as
      // base.
      if (!part.new_ingredient || part.is_recipe_default) continue;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // A rewritten line loses its base flag, so a second swap of the same category no longer
        // finds it; add-on lines never had the flag. Category and quantity stay: 0.3 l of milk
        // becomes 0.3 l of oat milk.
        if (!work[i].base || lines[i].category != part.swap->category) continue;
        lines[i].ingredient_name = part.new_ingredient->name;
        lines[i].ingredient_unit = part.new_ingredient->unit;
        lines[i].org_ingredient_id = part.new_ingredient->id;
        work[i] = {addon->name, false};
      }
    }
    // This waits until all parts are applied, because an added milk line may precede the swap it
    // has to follow. `work` is matched by index afterwards, so the number and order of lines must
    // not change here.
    const std::vector<std::string> follow = rules::swap_categories(*resolved);
    (void)rules::resolve_recipe_lines(lines, follow);
  }

  std::vector<ComputedRecipeLineView> out;
  out.reserve(lines.size() + optional_field_ids.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out.push_back({std::move(lines[i].ingredient_name), std::move(lines[i].ingredient_unit), lines[i].quantity_used,
                   work[i].source.value_or("base"), work[i].base});
  }
  for (const std::string& id : optional_field_ids) {
    auto f = std::find_if(item.optional_fields.begin(), item.optional_fields.end(),
                          [&](const menu::OptionalFieldView& o) { return o.id == id; });
    // Name, unit and quantity must all be present. `is_active` is not consulted, and an id given
    // twice adds two lines.
    if (f == item.optional_fields.end() || !f->ingredient_name || !f->ingredient_unit || !f->quantity_used) continue;
    out.push_back({*f->ingredient_name, *f->ingredient_unit, *f->quantity_used, f->name, false});
  }
  return out;
}

Result<std::vector<ComputedRecipeLineView>> recipe_for_selection(const menu::SharedMenu& menu, std::string_view item_id,
                                                                 const std::optional<std::string>& size_label,
                                                                 std::span<const rules::AddonSelection> selections,
                                                                 std::span<const std::string> optional_field_ids) {
  const menu::MenuItemView* item = menu::find_menu_item(menu, item_id);
  if (item == nullptr) return std::unexpected(VeltoError::validation("item", "unknown item"));
  // The temporary inputs live until the call returns, which is long enough because the resulting
  // lines own their strings.
  return recipe_lines_for(*item, menu.addons, menu.addon_ingredient_slugs, build_rule_inputs(menu, *item, menu.addons),
                          size_label, selections, optional_field_ids);
}

}  // namespace velto::recipe
