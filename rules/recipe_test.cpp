/*
 * Checks that add-on ingredient lines are rewritten in place to follow the base line of their
 * category, and which swap categories a configured item yields. The first test feeds one mixed
 * list to resolve_recipe_lines, then compares the returned notes and the changed lines by index,
 * so inserting a line in the middle shifts the expected numbers.
 */
#include "rules/recipe.h"

#include <gtest/gtest.h>

namespace velto::rules {
namespace {

RecipeQuantityLine line(const char* name, const char* unit, const char* category, std::optional<std::string> id,
                        double qty, bool from_addon) {
  return {name, unit, category, std::move(id), qty, from_addon};
}

TEST(RecipeLines, FollowTheSwappedBaseLine) {
  std::vector<RecipeQuantityLine> lines{
      line("Oat milk", "ml", "milk", "i-oat", 200, false),          // the base, already swapped
      line("Whole milk", "ml", "milk", "i-whole", 30, true),        // extra milk: becomes oat
      line("Whole milk", "l", "milk", "i-whole", 0.0125, true),     // another unit of the kind
      line("Whole milk", "g", "milk", "i-whole", 10, true),         // mass against volume
      line("Oat milk", "ml", "milk", "i-oat", 5, true),             // same ingredient: left alone
      line("Sugar", "g", "sweet", std::nullopt, 5, true),           // no base line of its category
      line("Beans", "g", "coffee_bean", std::nullopt, 18, false),
      line("Beans", "g", "coffee_bean", std::nullopt, 9, true),     // both without id: left alone
      line("Other beans", "kg", "coffee_bean", "i-b2", 0.009, true),
      line("Dup base", "ml", "milk", "i-dup", 1, false),            // only the first base counts
  };
  const std::vector<std::string> categories{"milk", "coffee_bean", "sweet"};
  const auto notes = resolve_recipe_lines(lines, categories);

  using K = RecipeSwapNoteKind;
  // A note holds its kind, the index of the line and two texts: the old and new ingredient names
  // for a conversion, or the base line's name and unit for a line that could not be converted.
  EXPECT_EQ(notes, (std::vector<RecipeSwapNote>{{K::converted, 1, "Whole milk", "Oat milk"},
                                                {K::converted, 2, "Whole milk", "Oat milk"},
                                                {K::not_converted, 3, "Oat milk", "ml"},
                                                {K::converted, 8, "Other beans", "Beans"}}));
  EXPECT_EQ(lines[1], line("Oat milk", "ml", "milk", "i-oat", 30, true));
  // The quantity moves to the base line's unit: 0.0125 l becomes 12.5 ml.
  EXPECT_EQ(lines[2], line("Oat milk", "ml", "milk", "i-oat", 12.5, true));
  EXPECT_EQ(lines[3], line("Whole milk", "g", "milk", "i-whole", 10, true));
  EXPECT_EQ(lines[5].ingredient_name, "Sugar");
  // 0.009 kg becomes 9 g, and the id i-b2 gives way to the base line's absent id.
  EXPECT_EQ(lines[8], line("Beans", "g", "coffee_bean", std::nullopt, 9, true));
}

TEST(RecipeLines, ListSwapCategories) {
  ConfiguredItem c;
  ConfiguredPart vanilla;
  vanilla.swap = SwapTarget{"vanilla_syrup", "category:c1", "c1"};
  ConfiguredPart milk;
  milk.swap = SwapTarget{"milk", "milk_type", std::nullopt};
  c.parts = {vanilla, ConfiguredPart{}, milk, vanilla};
  // The two leading categories come first although vanilla_syrup heads the parts; repeated
  // categories and the part without a swap add nothing.
  EXPECT_EQ(swap_categories(c), (std::vector<std::string>{"milk", "coffee_bean", "vanilla_syrup"}));
  EXPECT_EQ(swap_categories(ConfiguredItem{}), (std::vector<std::string>{"milk", "coffee_bean"}));
}

}  // namespace
}  // namespace velto::rules
