// Recipe lines after swaps: add-on lines of a swapped category follow the recipe's own line of
// that category (extra milk becomes extra oat milk), converted into its unit.
//
// The recipes service computes the ingredient lines of a configured item and asks here which
// categories follow the base line (`swap_categories`) and to rewrite the add-on lines of those
// categories (`resolve_recipe_lines`). Pure; nothing fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rules/configured_item.h"

namespace velto::rules {

struct RecipeQuantityLine {
  std::string ingredient_name;
  std::string ingredient_unit;  // a unit word ("g", "ml", ...) or any other text
  std::string category;
  std::optional<std::string> org_ingredient_id;
  double quantity_used = 0;  // in ingredient_unit
  bool from_addon = false;   // false for the lines of the item's own recipe

  bool operator==(const RecipeQuantityLine&) const = default;
};

enum class RecipeSwapNoteKind : std::uint8_t { converted, not_converted };

// converted: the line's previous name and the base line's name. not_converted: the base line's
// name and unit. `line` is the position of the add-on line in the list handed in.
struct RecipeSwapNote {
  RecipeSwapNoteKind kind = RecipeSwapNoteKind::converted;
  std::size_t line = 0;
  std::string first;
  std::string second;

  bool operator==(const RecipeSwapNote&) const = default;
};

// "milk", "coffee_bean", then the categories the configured item's swaps replace, each once.
std::vector<std::string> swap_categories(const ConfiguredItem& configured);

// For each category in order: the first line of the category that is not from an add-on is the
// base; every add-on line of the category with another ingredient id becomes the base's
// ingredient, its quantity converted into the base's unit (three decimals). A line whose unit
// does not convert stays as it is. Notes in category order, then line order.
std::vector<RecipeSwapNote> resolve_recipe_lines(std::vector<RecipeQuantityLine>& lines,
                                                 std::span<const std::string> categories);

}  // namespace velto::rules
