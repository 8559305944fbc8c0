/*
 * Checks computed recipes against a café fixture by comparing whole line lists, so order, source
 * and base flag count as much as quantities. A table varies the selection for one latte, then
 * altered copies of it cover missing rows, missing ingredient data and a missing default size. The
 * last test enters through the menu lookup, where the default size is M instead of L.
 */
#include "core/recipe/recipe_for_selection.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/recipe/item_config_test_fixture.h"

namespace velto::recipe {
namespace {

using Lines = std::vector<ComputedRecipeLineView>;

// In the unaltered latte the beans appear for each size tried, the milk only for L, so a missing
// milk line shows that another size was used.
const ComputedRecipeLineView kBeans{"Espresso beans", "g", 18, "base", true};
const ComputedRecipeLineView kMilk{"Milk", "l", 0.3, "base", true};

// An aggregate, so that `{}` in a case means no size, no add-ons and no optional fields.
struct Order {
  std::optional<std::string> size;
  std::vector<rules::AddonSelection> addons;
  std::vector<std::string> optionals;
};

// The rule inputs are built from the item passed in, so an altered copy is not judged by the
// original's rows.
Lines latte_recipe(const Order& o, const menu::MenuItemView& item = test::latte()) {
  const std::vector<menu::AddonItemView> addons = test::cafe_addons();
  return recipe_lines_for(item, addons, test::cafe_categories(), test::legacy_inputs(item, addons), o.size, o.addons,
                          o.optionals);
}

TEST(RecipeForSelectionTest, BaseSwapsAddedLinesAndOptionals) {
  const ComputedRecipeLineView oat_milk{"Oat milk", "l", 0.3, "Oat milk", false};
  struct Case {
    const char* name;
    Order order;
    Lines want;
  };
  // Quantities are compared exactly, as doubles. The 0.05 l of extra milk is 50 ml converted by 50
  // / 1000 into the base line's unit. In the last case "nowhere" matches no field and drops out
  // without disturbing its neighbours.
  const std::vector<Case> cases = {
      {"no choice: the default recipe size L", {}, {kBeans, kMilk}},
      {"rows of L are not used for M", {"M", {}, {}}, {kBeans}},
      {"sizes compare exactly", {"l", {}, {}}, {kBeans}},
      {"oat milk takes the milk line's place and quantity", {std::nullopt, {{"oat", 1}}, {}}, {kBeans, oat_milk}},
      {"two 9 g shots give 18 g after the base",
       {std::nullopt, {{"shot", 2}}, {}},
       {kBeans, kMilk, {"Coffee", "g", 18, "addon", false}}},
      {"extra milk in ml follows the base milk in l",
       {std::nullopt, {{"more-milk", 1}}, {}},
       {kBeans, kMilk, {"Milk", "l", 0.05, "addon", false}}},
      {"after an oat swap extra milk becomes oat milk",
       {std::nullopt, {{"more-milk", 1}, {"oat", 1}}, {}},
       {kBeans, oat_milk, {"Oat milk", "l", 0.05, "addon", false}}},
      {"the recipe's own milk changes nothing", {std::nullopt, {{"milk", 1}}, {}}, {kBeans, kMilk}},
      {"an option the menu does not know gives nothing", {std::nullopt, {{"honey", 1}}, {}}, {kBeans, kMilk}},
      {"optional fields after everything, twice when given twice, active or not",
       {std::nullopt, {{"shot", 1}}, {"sugar", "nowhere", "sugar", "ice"}},
       {kBeans,
        kMilk,
        {"Coffee", "g", 9, "addon", false},
        {"Sugar", "g", 5, "Sugar", false},
        {"Sugar", "g", 5, "Sugar", false},
        {"Ice", "g", 30, "Ice", false}}},
  };
  // A failed expectation does not stop the loop, and the printed name tells which case it was.
  for (const Case& c : cases) EXPECT_EQ(latte_recipe(c.order), c.want) << c.name;
}

TEST(RecipeForSelectionTest, ItemsWithoutRowsOrData) {
  menu::MenuItemView plain = test::latte();
  plain.recipe_lines.clear();
  // Without its quantity the field is incomplete, so choosing it must add no line, not one with a
  // quantity of zero.
  plain.optional_fields.front().quantity_used.reset();
  EXPECT_EQ(latte_recipe({}, plain), Lines{});
  EXPECT_EQ(latte_recipe({std::nullopt, {}, {"sugar"}}, plain), Lines{});
  // Without a default recipe size the rows of "one_size" and those without a size count.
  menu::MenuItemView one = test::latte();
  one.sizes.clear();
  // This row matches the fallback size, while the next one, set to "M", has to be filtered out.
  one.recipe_lines[1].size_label = "one_size";
  one.recipe_lines[2].size_label = "M";
  const std::vector<menu::AddonItemView> addons = test::cafe_addons();
  rules::ItemContext inputs = test::legacy_inputs(one, addons);
  // With no size given and no default in the inputs, only the fallback inside recipe_lines_for can
  // supply "one_size".
  inputs.item.default_recipe_size.reset();
  EXPECT_EQ(recipe_lines_for(one, addons, test::cafe_categories(), inputs, std::nullopt, {}, {}), (Lines{kBeans, kMilk}));
}

TEST(RecipeForSelectionTest, FindsTheItemInTheMenuAndUsesItsDeliveredViews) {
  const menu::SharedMenu current = test::cafe_menu_current();
  // The delivered view's default recipe size is M, which has no milk row.
  EXPECT_EQ(recipe_for_selection(current, "latte", std::nullopt, {}, {}).value(), Lines{kBeans});
  // The explicit L overrides the delivered default M, which brings back the milk row for the swap
  // to rewrite.
  const std::vector<rules::AddonSelection> oat{{"oat", 1}};
  EXPECT_EQ(recipe_for_selection(current, "latte", "L", oat, {}).value(),
            (Lines{kBeans, {"Oat milk", "l", 0.3, "Oat milk", false}}));
  // The id differs from "latte" only in case, so this also pins down that the lookup is exact.
  EXPECT_EQ(recipe_for_selection(current, "Latte", std::nullopt, {}, {}).error(),
            VeltoError::validation("item", "unknown item"));
}

}  // namespace
}  // namespace velto::recipe
