/*
 * Builds the list of categories whose add-ons follow the recipe's own ingredient, then rewrites
 * such add-on lines in place, category by category, and returns a note for each line converted or
 * refused.
 */
#include "rules/recipe.h"

#include <algorithm>

#include "rules/units.h"

namespace velto::rules {

std::vector<std::string> swap_categories(const ConfiguredItem& configured) {
  std::vector<std::string> out{"milk", "coffee_bean"};
  for (const ConfiguredPart& p : configured.parts) {
    if (p.swap && std::find(out.begin(), out.end(), p.swap->category) == out.end()) out.push_back(p.swap->category);
  }
  return out;
}

std::vector<RecipeSwapNote> resolve_recipe_lines(std::vector<RecipeQuantityLine>& lines,
                                                 std::span<const std::string> categories) {
  std::vector<RecipeSwapNote> notes;
  for (const std::string& category : categories) {
    auto base_it = std::find_if(lines.begin(), lines.end(),
                                [&](const RecipeQuantityLine& l) { return !l.from_addon && l.category == category; });
    // A category with add-on lines only has nothing to follow, so they stay unchanged and give no
    // note.
    if (base_it == lines.end()) continue;
    const RecipeQuantityLine base = *base_it;  // a copy: the loop below rewrites lines
    for (std::size_t i = 0; i < lines.size(); ++i) {
      RecipeQuantityLine& line = lines[i];
      // Two absent ids compare equal, so an add-on line without an id is skipped when the base has
      // none either.
      if (!line.from_addon || line.category != category || line.org_ingredient_id == base.org_ingredient_id) continue;
      const auto quantity = convert_unit_quantity(line.quantity_used, line.ingredient_unit, base.ingredient_unit);
      if (!quantity) {
        notes.push_back({RecipeSwapNoteKind::not_converted, i, base.ingredient_name, base.ingredient_unit});
        continue;
      }
      // Must come before the assignments below, which overwrite the name that the note records.
      notes.push_back({RecipeSwapNoteKind::converted, i, line.ingredient_name, base.ingredient_name});
      line.ingredient_name = base.ingredient_name;
      line.quantity_used = *quantity;
      line.org_ingredient_id = base.org_ingredient_id;
      line.ingredient_unit = base.ingredient_unit;
    }
  }
  return notes;
}

}  // namespace velto::rules
