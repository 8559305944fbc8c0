/*
 * Checks how menu records are turned into rule inputs at three levels: a single item or add-on
 * through legacy_item_view and legacy_option_view, a whole item context through build_rule_inputs,
 * and the kept copy of that context through menu_rule_inputs. Each level serves as the yardstick
 * of the next, so a change in the legacy views also moves what the later tests expect. The order
 * of the fixture's items and add-ons matters, because results are compared by position and add-ons
 * are picked by index.
 */
#include "core/recipe/rule_inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "core/recipe/item_config_test_fixture.h"

namespace velto::recipe {
namespace {

using rules::RecipeLine;
using rules::SizeView;

// The arguments are not in the order of the row's fields: category comes before id here, while the
// row takes id first. The 1 and "g" are fixed because no expectation in these tests depends on
// them.
menu::RecipeLineView row(std::string name, std::string category, std::optional<std::string> id,
                         std::optional<std::string> size) {
  return {std::move(name), 1, "g", std::move(id), std::move(category), std::move(size)};
}

TEST(LegacyItemViewTest, DerivesSizesRecipeLinesDefaultSizeAndBases) {
  const rules::ItemView latte = legacy_item_view(test::latte(), test::cafe_addons());
  EXPECT_EQ(latte.branch_price, 3000);
  // An inactive size stays in the list with its own price: S is expected at 2500 with its flag
  // false, not dropped.
  EXPECT_EQ(latte.sizes, (std::vector<SizeView>{{"S", 2500, false, std::nullopt},
                                                {"M", 3000, true, std::nullopt},
                                                {"L", 3500, true, std::nullopt}}));
  // The unlabelled row for every label of L (the rows' labels L, S, then the size M), then the
  // labelled rows, in row order.
  EXPECT_EQ(latte.recipe, (std::vector<RecipeLine>{{"L", "coffee_bean", "ing-bean"},
                                                   {"S", "coffee_bean", "ing-bean"},
                                                   {"M", "coffee_bean", "ing-bean"},
                                                   {"L", "milk", "ing-milk"},
                                                   {"S", "milk", "ing-milk"}}));
  // Active sizes first (M, L, S): L is the first with rows.
  EXPECT_EQ(latte.default_recipe_size, "L");
  // Fatal rather than a plain check, because the lines below index both bases and would read past
  // the end if one were missing.
  ASSERT_EQ(latte.bases.size(), 2u);
  EXPECT_EQ(latte.bases[0].ingredient_id, "ing-bean");
  EXPECT_EQ(latte.bases[0].candidates,
            (std::vector<rules::BaseCandidate>{{"beans", "House beans", "coffee_type", 0, std::nullopt, std::nullopt}}));
  EXPECT_EQ(latte.bases[1].candidates.front().option_id, "milk");
  EXPECT_EQ(latte.optionals, (std::vector<rules::OptionalView>{{"sugar", 0, std::nullopt}}));
  EXPECT_TRUE(latte.groups.empty());
}

TEST(LegacyItemViewTest, CoversTheCornersOfSizesAndRows) {
  // Fixes the base price at 1200 for every case, so the loop can expect the same branch_price even
  // where the sizes cost 10 or 20.
  const auto item = [](std::vector<menu::ItemSizeView> sizes, std::vector<menu::RecipeLineView> rows) {
    menu::MenuItemView i;
    i.id = "x";
    i.base_price_minor = 1200;
    i.sizes = std::move(sizes);
    i.recipe_lines = std::move(rows);
    return i;
  };
  struct Case {
    const char* name;
    menu::MenuItemView item;
    std::vector<SizeView> sizes;
    std::vector<RecipeLine> recipe;
    std::optional<std::string> default_size;
  };
  // In the third case two identical unlabelled rows meet the sizes S and M and give four lines, S,
  // M, S, M: duplicates are kept, and one row is spread over all sizes before the next starts. Its
  // default is M because S is inactive, though S also has rows. An empty category in a row is
  // expected as no category in the line. In the second case M is active but has no rows, so the
  // default falls to XL, which is no size of the item.
  const std::vector<Case> cases = {
      {"no sizes, no rows: one active size at the base price", item({}, {}), {{"one_size", 1200, true, std::nullopt}}, {},
       std::nullopt},
      {"rows of a size the item lacks",
       item({{"m", "M", 10, true}}, {row("Tea", "leaf", std::nullopt, "XL")}),
       {{"M", 10, true, std::nullopt}},
       {{"XL", "leaf", std::nullopt}},
       "XL"},
      {"unlabelled rows: every size, the first active one by default",
       item({{"s", "S", 10, false}, {"m", "M", 20, true}},
            {row("Tea", "", "t", std::nullopt), row("Tea", "", "t", std::nullopt)}),
       {{"S", 10, false, std::nullopt}, {"M", 20, true, std::nullopt}},
       {{"S", std::nullopt, "t"}, {"M", std::nullopt, "t"}, {"S", std::nullopt, "t"}, {"M", std::nullopt, "t"}},
       "M"},
      {"no sizes: rows take one_size",
       item({}, {row("Tea", "leaf", std::nullopt, std::nullopt)}),
       {{"one_size", 1200, true, std::nullopt}},
       {{"one_size", "leaf", std::nullopt}},
       "one_size"},
  };
  for (const Case& c : cases) {
    // No add-ons are passed, so the bases must come out empty whatever the rows hold.
    const rules::ItemView v = legacy_item_view(c.item, {});
    EXPECT_EQ(v.sizes, c.sizes) << c.name;
    EXPECT_EQ(v.recipe, c.recipe) << c.name;
    EXPECT_EQ(v.default_recipe_size, c.default_size) << c.name;
    EXPECT_EQ(v.branch_price, 1200) << c.name;
    EXPECT_TRUE(v.bases.empty()) << c.name;
  }
}

TEST(LegacyItemViewTest, BaseCandidatesListActiveAddonsFirst) {
  menu::MenuItemView tea;
  tea.id = "tea";
  tea.recipe_lines = {row("Leaves", "leaf", "ing-leaf", std::nullopt), row("Water", "", "ing-none", std::nullopt)};
  // The inactive add-on is given first and is also the cheaper one, 50 against 80, so neither
  // input order nor a sort by rising price could give the expected result. The active one matches
  // through its second ingredient, behind a line that has no ingredient id, so the search has to
  // go past the first line.
  const std::vector<menu::AddonItemView> addons = {
      test::addon("old", "Old leaves", "leaf_type", 50, {{"Leaves", "g", "ing-leaf", 2}}, false),
      test::addon("new", "New leaves", "leaf_type", 80, {{"Sugar", "g", std::nullopt, 2}, {"Leaves", "g", "ing-leaf", 2}}),
  };
  const rules::ItemView v = legacy_item_view(tea, addons);
  ASSERT_EQ(v.bases.size(), 1u);  // no add-on carries ing-none
  EXPECT_EQ(v.bases[0].candidates,
            (std::vector<rules::BaseCandidate>{{"new", "New leaves", "leaf_type", 80, std::nullopt, std::nullopt},
                                               {"old", "Old leaves", "leaf_type", 50, std::nullopt, std::nullopt}}));
}

TEST(LegacyOptionViewTest, CarriesTheAddonAsAPlainOrLegacySwapOption) {
  const rules::OptionView oat = legacy_option_view(test::cafe_addons()[1]);
  EXPECT_EQ(oat.id, "oat");
  EXPECT_EQ(oat.kind, "milk_type");
  EXPECT_EQ(oat.price, 500);
  EXPECT_EQ(oat.ingredients, (std::vector<rules::IngredientLine>{{"ing-oat", "Oat milk", "l"}}));
  // One check over four fields, which fails as soon as any of them is set.
  EXPECT_FALSE(oat.group_id || oat.effect || oat.swap_category_id || oat.replaces);
  EXPECT_TRUE(oat.sized.empty());
  // The swap target is found although swap_category_id and replaces are both unset, so it has to
  // come from what is left on the option. The add-on at index 3 is the counterexample that must
  // yield none.
  EXPECT_TRUE(rules::option_swap_target(oat).has_value());
  EXPECT_FALSE(rules::option_swap_target(legacy_option_view(test::cafe_addons()[3])).has_value());
}

TEST(BuildRuleInputsTest, DeliveredViewsWinAndBaseCandidatesFollowTheOptions) {
  const menu::SharedMenu current = test::cafe_menu_current();
  const rules::ItemContext in = build_rule_inputs(current, current.items.front(), current.addons);
  // One option per add-on of the list, in its order; oat milk's delivered view unchanged.
  ASSERT_EQ(in.options.size(), current.addons.size());
  for (std::size_t i = 0; i < in.options.size(); ++i) EXPECT_EQ(in.options[i].id, current.addons[i].id);
  EXPECT_EQ(in.options[1], current.option_pricing.at("oat"));
  EXPECT_EQ(in.options[0], legacy_option_view(current.addons[0]));
  // The delivered item view, its candidates refreshed from the option views (the legacy one of
  // whole milk included); a candidate no add-on has keeps what the catalog said.
  EXPECT_EQ(in.item.sizes, current.item_pricing.at("latte").sizes);
  EXPECT_EQ(in.item.bases.front().candidates,
            (std::vector<rules::BaseCandidate>{{"milk", "Whole milk", "milk_type", 0, std::nullopt, std::nullopt},
                                               {"ghost", "Ghost", "milk_type", 5, std::nullopt, std::nullopt}}));

  // Without add-ons: no option views; the legacy item has no bases, the delivered one keeps its own.
  const rules::ItemContext bare = build_rule_inputs(current, current.items.front(), {});
  EXPECT_TRUE(bare.options.empty());
  EXPECT_EQ(bare.item.bases, current.item_pricing.at("latte").bases);
  const menu::SharedMenu older = test::cafe_menu();
  const rules::ItemContext legacy = build_rule_inputs(older, older.items.front(), {});
  EXPECT_TRUE(legacy.item.bases.empty());
  // A menu without delivered views must give exactly the legacy conversion, with the add-ons taken
  // into account.
  EXPECT_EQ(build_rule_inputs(older, older.items.front(), older.addons).item,
            legacy_item_view(older.items.front(), older.addons));
}

// The kept inputs equal the built ones, are made once per menu and item (whatever the thread),
// and a copied menu makes its own.
TEST(MenuRuleInputsTest, KeptOncePerItemAndEqualToTheBuiltInputs) {
  for (const menu::SharedMenu& m : {test::cafe_menu(), test::cafe_menu_current()}) {
    const menu::MenuItemView& latte = m.items.front();
    const rules::ItemContext built = build_rule_inputs(m, latte, m.addons);
    // Sized before the threads start, so each thread writes its own element without a lock and no
    // reference moves while they run.
    std::vector<rules::ItemContextRef> seen(4);
    std::vector<std::thread> threads;
    for (rules::ItemContextRef& ref : seen) threads.emplace_back([&] { ref = menu_rule_inputs(m, latte); });
    // All threads must be joined before the results are read, otherwise the comparisons would race
    // with the writes.
    for (std::thread& t : threads) t.join();
    for (const rules::ItemContextRef& ref : seen) {
      // Compares addresses, not contents: four equal but separately built contexts would fail
      // here.
      EXPECT_EQ(ref.item, seen.front().item);
      EXPECT_EQ(ref.options.data(), seen.front().options.data());
    }
    EXPECT_EQ(*seen.front().item, built.item);
    EXPECT_TRUE(std::ranges::equal(seen.front().options, built.options));

    // The copy is made after the original's inputs exist, so this also shows that copying a menu
    // does not share them: the addresses differ while the contents stay equal.
    const menu::SharedMenu copy = m;
    const rules::ItemContextRef own = menu_rule_inputs(copy, copy.items.front());
    EXPECT_NE(own.item, seen.front().item);
    EXPECT_EQ(*own.item, built.item);
  }
}

}  // namespace
}  // namespace velto::recipe
