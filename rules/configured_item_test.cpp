/*
 * Checks the resolution of configured items against one small latte menu, mostly with tables of
 * cases whose names are printed on failure. The builders make add-ons, the latte context and
 * selections, and each test gets its own copy to alter. Covered are the collapse of swaps, prices
 * against the base option, optional fields, saturation, size prices, and the helpers for targets,
 * lines and base candidates. Expected prices follow from the numbers in the latte builder, so
 * changing one there shifts results in several tests.
 */
#include "rules/configured_item.h"

#include <gtest/gtest.h>

#include <limits>

namespace velto::rules {
namespace {

// Sets no effect or swap category, so only the kind can make this add-on a swap: "milk_type" does,
// "extra" does not. The name repeats the id, which the refresh test relies on.
OptionView addon(const char* id, const char* kind, std::int64_t price, std::vector<IngredientLine> lines = {}) {
  OptionView o;
  o.id = id;
  o.name = id;
  o.kind = kind;
  o.price = price;
  o.ingredients = std::move(lines);
  return o;
}

// The kind "swap" is no legacy kind, so the target comes from the effect, category id and slug
// alone. No ingredient lines are given; the new ingredient has to come from `replaces`.
OptionView category_swap(const char* id, const char* category_id, const char* slug, std::int64_t price,
                         IngredientRef replaces) {
  OptionView o = addon(id, "swap", price);
  o.effect = "swaps";
  o.swap_category_id = category_id;
  o.swap_category_slug = slug;
  o.replaces = std::move(replaces);
  return o;
}

// A latte: sizes S, M (branch price), L; whole milk in its recipe; add-ons that swap the milk,
// a syrup swap category, and plain extras.
ItemContext latte(std::int64_t whole_price = 0) {
  ItemContext c;
  ItemView& i = c.item;
  i.id = "latte";
  i.sizes = {{"S", 350, true, std::nullopt}, {"M", 400, true, 380}, {"L", 450, true, std::nullopt}};
  // Size S has no recipe lines, and only M has a syrup line. Syrup swaps therefore find a base
  // ingredient in M and nowhere else.
  i.recipe = {{"M", "milk", "i-whole"}, {"one_size", "milk", "i-whole"}, {"L", "milk", "i-whole"},
              {"M", "syrup", "i-caramel"}};
  // `whole_price` sets the base candidate's price only; the add-on "whole" below stays at 0. The
  // context is not refreshed, so tests can vary the base price freely.
  i.bases = {{"i-whole", {{"whole", "Whole", "milk_type", whole_price, "milk", std::nullopt}}},
             {"i-caramel", {{"caramel", "Caramel", "swap", 40, std::nullopt, "c-syr"}}}};
  i.optionals = {{"shot", 50, "L"}, {"cream", 30, std::nullopt}};
  c.options = {
      addon("oat", "milk_type", 600, {{"i-oat", "Oat milk", "ml"}}),
      addon("soy", "milk_type", 500, {{"i-soy", "Soy milk", "ml"}}),
      addon("whole", "milk_type", 0, {{"i-whole", "Whole milk", "ml"}}),
      category_swap("almond", "c-milk", "milk", 450, {"i-almond", "Almond milk", "ml"}),
      category_swap("vanilla", "c-syr", "syrup", 70, {"i-van", "Vanilla", "ml"}),
      category_swap("hazel", "c-syr2", "syrup", 90, {"i-haz", "Hazelnut", "ml"}),
      addon("syrup", "extra", 50, {{"i-syrup", "Syrup", "ml"}}),
      addon("shot", "extra", 80),
      addon("bare_milk", "milk_type", 120),
  };
  // Oat finds its base candidate through the shared group, while soy, which has no group, finds
  // the same one by kind.
  c.options[0].group_id = "milk";
  return c;
}

ItemSelection selection(std::optional<std::string> size, std::vector<AddonSelection> addons,
                   std::vector<std::string> optionals = {}) {
  return {std::move(size), std::move(addons), std::move(optionals)};
}

TEST(ConfiguredItem, CollapsesSwapsOfOneKind) {
  struct Case {
    const char* name;
    std::vector<AddonSelection> addons;
    std::vector<std::pair<std::string, std::int64_t>> parts;  // option id, qty
    bool collapsed;
  };
  // The cases cover both sides of a collision. Almond has a category id, but its slug "milk" gives
  // it the key "milk_type", so it displaces oat. Vanilla and hazel share the slug "syrup" but have
  // different category ids, hence different keys. The quantity cases show that a swap falls to 1
  // as soon as a second add-on is chosen, colliding or not.
  const Case cases[] = {
      {"oat then soy", {{"oat", 2}, {"soy", 3}}, {{"soy", 1}}, true},
      {"legacy milk and a milk category swap", {{"oat", 1}, {"almond", 1}}, {{"almond", 1}}, true},
      {"quantities 0 and -3", {{"syrup", 0}, {"shot", -3}}, {{"syrup", 1}, {"shot", 1}}, false},
      {"a plain add-on keeps its quantity", {{"syrup", 4}, {"shot", 1}, {"vanilla", 1}, {"oat", 1}},
       {{"syrup", 4}, {"shot", 1}, {"vanilla", 1}, {"oat", 1}}, false},
      {"a swap alone keeps its quantity", {{"oat", 2}}, {{"oat", 2}}, false},
      {"a swap with another add-on takes quantity 1", {{"oat", 2}, {"shot", 1}}, {{"oat", 1}, {"shot", 1}}, false},
      {"two syrup categories do not collide", {{"vanilla", 1}, {"hazel", 1}}, {{"vanilla", 1}, {"hazel", 1}}, false},
  };
  for (const Case& c : cases) {
    // The temporary latte ends with this statement; the ids read afterwards are strings owned by
    // the result.
    auto r = resolve_configured_item(latte(), selection("M", c.addons));
    ASSERT_TRUE(r) << c.name;
    std::vector<std::pair<std::string, std::int64_t>> parts;
    for (const auto& p : r->parts) parts.emplace_back(p.option_id, p.qty);
    EXPECT_EQ(parts, c.parts) << c.name;
    // The collapse notice is pushed before those for optional fields, so looking at the first
    // notice is enough.
    const bool collapsed = !r->notices.empty() && r->notices[0].kind == ConfigNoticeKind::swaps_collapsed;
    EXPECT_EQ(collapsed, c.collapsed) << c.name;
  }
}

TEST(ConfiguredItem, PricesSwapsAgainstTheBaseOption) {
  struct Case {
    const char* name;
    std::int64_t whole_price;
    const char* addon;
    std::int64_t unit_price;
    bool recipe_default;
  };
  // On M, oat costs 600: against 800 it is clamped to 0, against 450 it costs 150. Vanilla at 70
  // against caramel at 40 costs 30. Whole milk is free because its ingredient is the recipe's own,
  // not because of a price difference.
  const Case cases[] = {
      {"oat against a dearer base", 800, "oat", 0, false},
      {"oat against a cheaper base", 450, "oat", 150, false},
      {"the recipe's own milk", 300, "whole", 0, true},
      {"category swap against the base of its category", 0, "vanilla", 30, false},
  };
  for (const Case& c : cases) {
    auto r = resolve_configured_item(latte(c.whole_price), selection("M", {{c.addon, 1}}));
    ASSERT_TRUE(r) << c.name;
    const ConfiguredPart& p = r->parts.at(0);
    // A swap priced at 0 is still a swap, whether clamped or the recipe's default.
    EXPECT_TRUE(p.is_swap) << c.name;
    EXPECT_EQ(p.unit_price_minor, c.unit_price) << c.name;
    EXPECT_EQ(p.is_recipe_default, c.recipe_default) << c.name;
  }

  auto oat = resolve_configured_item(latte(450), selection("M", {{"oat", 1}}));
  const ConfiguredPart& p = oat->parts[0];
  EXPECT_EQ(p.swap, (SwapTarget{"milk", "milk_type", std::nullopt}));
  EXPECT_EQ(p.base_ingredient_id, "i-whole");
  EXPECT_EQ(p.new_ingredient, (IngredientLine{"i-oat", "Oat milk", "ml"}));
  EXPECT_EQ(p.base_option, (BaseOption{"whole", "Whole"}));
  EXPECT_EQ(p.base_price_minor, 450);

  auto almond = resolve_configured_item(latte(), selection("M", {{"almond", 1}}));
  // The target keeps its category id next to the shared legacy key. The key decides collisions;
  // the id decides how the base option is searched.
  EXPECT_EQ(almond->parts[0].swap, (SwapTarget{"milk", "milk_type", "c-milk"}));
  EXPECT_EQ(almond->parts[0].new_ingredient, (IngredientLine{"i-almond", "Almond milk", "ml"}));
  // Its category search finds no candidate of category c-milk: the full price.
  EXPECT_EQ(almond->parts[0].unit_price_minor, 450);

  // A legacy swap without ingredient lines is priced in full and is no swap.
  auto bare = resolve_configured_item(latte(), selection("M", {{"bare_milk", 1}}));
  EXPECT_FALSE(bare->parts[0].is_swap);
  EXPECT_EQ(bare->parts[0].unit_price_minor, 120);
  // The base ingredient is set before the add-on's lines are looked at, so it remains on a part
  // that ends up as no swap.
  EXPECT_EQ(bare->parts[0].base_ingredient_id, "i-whole");

  // A second swap of an already swapped category finds no base ingredient.
  auto twice = resolve_configured_item(latte(), selection("M", {{"vanilla", 1}, {"hazel", 1}}));
  EXPECT_EQ(twice->parts[0].base_ingredient_id, "i-caramel");
  EXPECT_FALSE(twice->parts[1].base_ingredient_id);
  // Hazel's full 90, since vanilla has already used up the syrup category.
  EXPECT_EQ(twice->parts[1].unit_price_minor, 90);

  // Without a size and without a default recipe size, the "one_size" recipe; with one, that size.
  auto no_size = resolve_configured_item(latte(), selection(std::nullopt, {{"vanilla", 1}}));
  // The "one_size" recipe lists milk only, so the syrup swap has nothing to replace.
  EXPECT_FALSE(no_size->parts[0].base_ingredient_id);
  ItemContext with_default = latte();
  with_default.item.default_recipe_size = "M";
  EXPECT_EQ(resolve_configured_item(with_default, selection(std::nullopt, {{"vanilla", 1}}))->parts[0].base_ingredient_id,
            "i-caramel");

  auto plain = resolve_configured_item(latte(), selection("M", {{"syrup", 2}, {"shot", 1}}));
  EXPECT_TRUE(plain->parts[0].adds_ingredients);
  EXPECT_FALSE(plain->parts[1].adds_ingredients);
  // Two syrups at 50 and one shot at 80 make 180.
  EXPECT_EQ(plain->parts_total_minor, 180);

  // The valid shot before it does not rescue the result: the error names the unknown id and no
  // parts are returned.
  EXPECT_EQ(resolve_configured_item(latte(), selection("M", {{"shot", 1}, {"nope", 1}})).error(), UnknownAddon{"nope"});
}

TEST(ConfiguredItem, ChoosesOptionalFieldsBySize) {
  const auto notices = [](const ConfiguredItem& c) { return c.notices; };
  // With no size chosen, "shot" is refused because it belongs to L, "cream" fits as it has no
  // size, and "ghost" does not exist. Notices follow the order of the requested ids. "shot" is
  // also an add-on's id, but optional fields are looked up in their own list.
  auto none = resolve_configured_item(latte(), selection(std::nullopt, {}, {"shot", "cream", "ghost"}));
  EXPECT_EQ(none->optionals, (std::vector<ChosenOptional>{{"cream", 30}}));
  EXPECT_EQ(notices(*none), (std::vector<ConfigNotice>{{ConfigNoticeKind::optional_not_for_size, "shot", "L"},
                                                       {ConfigNoticeKind::unknown_optional, "ghost", std::nullopt}}));
  auto large = resolve_configured_item(latte(), selection("L", {}, {"shot", "cream"}));
  EXPECT_EQ(large->optionals, (std::vector<ChosenOptional>{{"shot", 50}, {"cream", 30}}));
  EXPECT_EQ(large->optionals_total_minor, 80);
  EXPECT_EQ(resolve_configured_item(latte(), selection("M", {}, {"shot"}))->notices.size(), 1u);
}

TEST(ConfiguredItem, SaturatesTotalsInsteadOfWrapping) {
  ItemContext c = latte();
  c.options.push_back(addon("gold", "extra", std::numeric_limits<std::int64_t>::max() / 2));
  // Three times half the maximum exceeds 64 bits, so the product is clamped to the maximum. The
  // syrup's 50 then pushes the sum past it, which exercises the second clamp too.
  auto r = resolve_configured_item(c, selection("M", {{"gold", 3}, {"syrup", 1}}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->parts_total_minor, std::numeric_limits<std::int64_t>::max());
}

TEST(ConfiguredItem, PricesTheItemAtASize) {
  ItemView i;
  i.branch_price = 900;
  // Each entry is label, price, active flag and branch price. The second L carries a branch price
  // of 990 that must not be used, because only the first L is asked for one.
  i.sizes = {{"S", 1000, true, std::nullopt}, {"L", 1200, true, std::nullopt}, {"XL", 1500, false, 1100},
             {"M", 1300, false, std::nullopt}, {"L", 1250, true, 990}};
  EXPECT_EQ(cheapest_size_price(i, std::nullopt), 900);
  EXPECT_EQ(cheapest_size_price(i, "XL"), 1100);  // its branch price, though inactive
  EXPECT_EQ(cheapest_size_price(i, "L"), 1200);   // only the first L is looked at for a branch price
  EXPECT_EQ(cheapest_size_price(i, "M"), 900);    // inactive: the base price stands
  EXPECT_EQ(cheapest_size_price(i, "Q"), 900);
  i.branch_price.reset();
  // Without the item's branch price the base is the cheapest active size, S at 1000.
  EXPECT_EQ(cheapest_size_price(i, std::nullopt), 1000);
  for (auto& s : i.sizes) s.is_active = false;
  i.branch_price = 900;
  // With every size inactive there is no price, although the item has a branch price of 900 and XL
  // one of 1100.
  EXPECT_EQ(cheapest_size_price(i, std::nullopt), std::nullopt);
  EXPECT_EQ(cheapest_size_price(i, "XL"), std::nullopt);
}

TEST(ConfiguredItem, FindsSwapTargets) {
  EXPECT_EQ(group_swap_target("x", "swaps", "c1", "syrup"), (SwapTarget{"syrup", "category:c1", "c1"}));
  // The coffee bean slug takes the legacy key, yet the category id is kept.
  EXPECT_EQ(group_swap_target("x", "swaps", "c1", "coffee_bean"), (SwapTarget{"coffee_bean", "coffee_type", "c1"}));
  // The missing id rules out the category path, so the kind decides and the slug "syrup" is
  // ignored.
  EXPECT_EQ(group_swap_target("coffee_type", "swaps", std::nullopt, "syrup"),
            (SwapTarget{"coffee_bean", "coffee_type", std::nullopt}));
  EXPECT_EQ(group_swap_target("milk_type", std::nullopt, std::nullopt, std::nullopt),
            (SwapTarget{"milk", "milk_type", std::nullopt}));
  // The effect is compared with case, so "Swaps" does not count, and "extra" is no legacy kind to
  // fall back on.
  EXPECT_FALSE(group_swap_target("extra", "Swaps", "c1", "syrup"));
  // An id and a slug alone do not make a swap; the effect has to say so.
  EXPECT_FALSE(group_swap_target(std::nullopt, std::nullopt, "c1", "syrup"));
}

TEST(ConfiguredItem, ListsAnAddonsLinesForASize) {
  OptionView o = addon("milk", "extra", 10, {{"b", "Milk", "ml"}, {std::nullopt, "Water", "ml"}, {"a", "Ice", "g"}});
  o.sized = {{"L", "b", "Milk L", "ml"}, {"L", "z", "Foam", "ml"}, {"M", "a", "Ice M", "g"}};
  using V = std::vector<IngredientLine>;
  EXPECT_EQ(option_lines_for_size(o, std::nullopt), o.ingredients);
  // No line is listed for S, so the stored lines come back in their stored order, unsorted.
  EXPECT_EQ(option_lines_for_size(o, "S"), o.ingredients);
  // For L, "b" is replaced and "z" is new. "z" is appended last but comes out first, which shows
  // the final sort; the line without an id passes through unchanged.
  EXPECT_EQ(option_lines_for_size(o, "L"),
            (V{{"z", "Foam", "ml"}, {"a", "Ice", "g"}, {"b", "Milk L", "ml"}, {std::nullopt, "Water", "ml"}}));
  EXPECT_EQ(option_lines_for_size(o, "M"), (V{{"a", "Ice M", "g"}, {"b", "Milk", "ml"}, {std::nullopt, "Water", "ml"}}));
}

TEST(ConfiguredItem, AnswersOneAddonQuestions) {
  // Oat at 600 less the base candidate's 450.
  EXPECT_EQ(configured_unit_price(latte(450), "M", "oat"), 150);
  EXPECT_EQ(configured_unit_price(latte(), "M", "ghost"), std::nullopt);
  EXPECT_TRUE(configured_part_flag(latte(), "M", "whole"));
  EXPECT_FALSE(configured_part_flag(latte(), "M", "oat"));
  EXPECT_FALSE(configured_part_flag(latte(), "M", "ghost"));
  // The returned pointer aims into the temporary latte, which lives until the end of this
  // statement, so the price must be read here and the pointer not kept.
  EXPECT_EQ(find_addon_option(latte(), "soy")->price, 500);
  EXPECT_EQ(find_addon_option(latte(), "Soy"), nullptr);
}

TEST(ConfiguredItem, RefreshesBaseCandidatesFromTheAddons) {
  ItemContext c = latte();
  OptionView whole = addon("whole", "milk_type", 75);
  whole.swap_category_id = "c-milk";
  // Two add-ons share the id "whole"; the first one's price of 75 has to win over 1. `c.item` is
  // passed as a copy and stays available for the comparison below.
  const ItemView fresh = refresh_base_candidates(c.item, std::vector<OptionView>{whole, addon("whole", "other", 1)});
  // The old group "milk" is gone because the add-on has none: absent values overwrite stored ones.
  // The name changes from "Whole" to "whole" for the same reason.
  EXPECT_EQ(fresh.bases[0].candidates[0], (BaseCandidate{"whole", "whole", "milk_type", 75, std::nullopt, "c-milk"}));
  EXPECT_EQ(fresh.bases[1], c.item.bases[1]);  // no add-on "caramel": unchanged
}

}  // namespace
}  // namespace velto::rules
