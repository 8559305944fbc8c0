/*
 * Checks the modifier groups against whole expected values on a small café menu whose item "latte"
 * comes from the shared fixture. The legacy path is driven through a small holder of an item and
 * its add-ons, the catalog path through hand-built groups of a unified document, and both again
 * through a whole menu, where the choice between them and the closing "options" group come in.
 * Later tests hold two shortcuts, the groups kept in the menu and the check from minimums alone,
 * against groups built in full. The last ones cover the optional fields, the counting of a
 * selection and the swappable type words. Expected lists are compared in order, so a change in the
 * fixture's add-on order or prices shows up here too.
 */
#include "core/recipe/modifier_groups.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/recipe/item_config_test_fixture.h"
#include "core/recipe/rule_inputs.h"

namespace velto::recipe {
namespace {

using Options = std::vector<ModifierOptionView>;

// An item and its add-on list without a menu around them. With no unified document in reach, only
// the legacy path can run, and the "options" group is not part of the result.
struct Legacy {
  menu::MenuItemView item;
  std::vector<menu::AddonItemView> addons;

  // Works out the rule inputs and the add-on views anew on each call, so a test may change `item`
  // or `addons` and call again. The views must come from the same inputs as the groups, or options
  // and swap rules would disagree.
  std::vector<ModifierGroupView> groups() const {
    const rules::ItemContext inputs = test::legacy_inputs(item, addons);
    return legacy_modifier_groups(item, inputs, item_addon_views(inputs, addons));
  }
};

// The expected form of a group no slot covers: the type serves as name and as add-on type, nothing
// is required and the minimum is 0. Only the limit, the default and the options vary.
ModifierGroupView type_group(const std::string& type, std::optional<std::int32_t> max,
                             std::optional<std::string> default_option, Options options) {
  return {"type:" + type, type, ModifierGroupKind::addon, type, false, 0, max, std::move(default_option),
          std::move(options)};
}

TEST(LegacyModifierGroupsTest, TypeGroupsSwapDefaultsAndOrder) {
  const Legacy cafe{test::latte(), test::cafe_addons()};
  EXPECT_EQ(cafe.groups(),
            (std::vector<ModifierGroupView>{
                type_group("milk_type", 1, "milk", {{"milk", "Whole milk", 0}, {"oat", "Oat milk", 500}}),
                type_group("coffee_type", 1, "beans", {{"beans", "House beans", 0}}),
                type_group("syrup", std::nullopt, std::nullopt, {{"vanilla", "Vanilla", 300}}),
                type_group("extra", std::nullopt, std::nullopt, {{"shot", "Extra shot", 400}, {"more-milk", "Extra milk", 200}}),
            }));

  // Candidates of the types extra, zeta, alpha, coffee_type and milk_type, in that order.
  Legacy order{test::latte(), {}};
  order.item.recipe_lines.clear();
  // "zeta" is listed before "alpha", so getting "alpha" first shows that the middle types are
  // sorted and do not just keep the list order.
  for (const char* type : {"extra", "zeta", "alpha", "coffee_type", "milk_type"}) {
    order.addons.push_back(test::addon(std::string("a-") + type, type, type, 10, {}));
  }
  std::vector<std::string> ids;
  for (const ModifierGroupView& g : order.groups()) ids.push_back(g.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"type:milk_type", "type:coffee_type", "type:alpha", "type:zeta", "type:extra"}));

  // Allowed ids narrow the candidates; an empty list allows every active add-on.
  Legacy narrow = cafe;
  // "cream" is in no group of the full list above, and naming it here does not bring it in: three
  // allowed ids give two groups.
  narrow.item.allowed_addon_ids = {"oat", "cream", "vanilla"};
  const auto narrowed = narrow.groups();
  ASSERT_EQ(narrowed.size(), 2u);
  EXPECT_EQ(narrowed[0].options, (Options{{"oat", "Oat milk", 500}}));
  // The default has to be one of the listed options. "oat" is the only one left, but the recipe
  // does not hold it, so it does not move up to default.
  EXPECT_EQ(narrowed[0].default_option_id, std::nullopt);  // whole milk is not offered
  EXPECT_EQ(narrowed[1].id, "type:syrup");
}

TEST(LegacyModifierGroupsTest, SlotsCoverTheirTypesAndKeepTheirLimits) {
  Legacy cafe{test::latte(), test::cafe_addons()};
  // Slot groups keep the order of the slots: "extra" stays ahead of the coffee slot here, although
  // among type groups it would come last.
  cafe.item.addon_slots = {
      {"slot-milk", "Milk", "milk_type", true, 2, 3},
      {"slot-extra", std::nullopt, "extra", false, -1, 3},
      {"slot-bean", "Beans", "coffee_type", false, 0, 0},
      {"slot-none", "Toppings", "topping", false, 0, std::nullopt},
  };
  const auto groups = cafe.groups();
  ASSERT_EQ(groups.size(), 4u);
  // On the legacy path a swap lowers only the maximum: the slot's 3 becomes 1, while its minimum 2
  // passes through. The catalog path treats the minimum differently and brings 2 down to 1.
  EXPECT_EQ(groups[0], (ModifierGroupView{"slot-milk", "Milk", ModifierGroupKind::addon, "milk_type", true, 2, 1, "milk",
                                          {{"milk", "Whole milk", 0}, {"oat", "Oat milk", 500}}}));
  // No swap, so the maximum 3 stays. The minimum -1 is raised to 0, and the slot without a name
  // takes its type as name.
  EXPECT_EQ(groups[1], (ModifierGroupView{"slot-extra", "extra", ModifierGroupKind::addon, "extra", false, 0, 3,
                                          std::nullopt, {{"shot", "Extra shot", 400}, {"more-milk", "Extra milk", 200}}}));
  // The swap cap of 1 only lowers a limit: a slot maximum of 0 stays 0. The default option is
  // filled in all the same.
  EXPECT_EQ(groups[2].max, 0);
  EXPECT_EQ(groups[2].default_option_id, "beans");
  // The topping slot has no options and no group; only syrup is left for a type group.
  EXPECT_EQ(groups[3].id, "type:syrup");
}

// Sets only id, name and options; the other fields keep their defaults, and a test sets those it
// needs through `groups.back()` right after adding the group.
menu::UnifiedGroup unified(std::string id, std::string name, std::vector<menu::UnifiedOption> options) {
  menu::UnifiedGroup g;
  g.group_id = std::move(id);
  g.name = std::move(name);
  g.options = std::move(options);
  return g;
}

// The name "name of ..." differs from the add-on's own, such as "Whole milk", so a result shows
// that the catalog path takes names from the document.
menu::UnifiedOption option(std::string id, std::int64_t price, bool available = true) {
  return {id, "name of " + id, json::Value(), price, available, false};
}

TEST(UnifiedModifierGroupsTest, ListsAvailableOptionsAndJudgesSwapsLimitsAndNames) {
  const menu::SharedMenu older = test::cafe_menu();
  // A reference into `older.items`, so `older` has to outlive it.
  const menu::MenuItemView& latte = older.items.front();
  const rules::ItemContext inputs = build_rule_inputs(older, latte, older.addons);
  const std::vector<ItemAddonView> views = item_addon_views(inputs, older.addons);

  std::vector<menu::UnifiedGroup> groups;
  // The prices 1 and 999 differ from the add-on prices 0 and 500 on purpose: the expected groups
  // carry the latter, as the add-on's view goes before the option's own price.
  groups.push_back(unified("g-milk", "Milk", {option("milk", 1), option("oat", 999)}));
  // The translation is keyed "ar" while the call below asks for "ar_EG", so a regional locale has
  // to find the text of its language.
  groups.back().name_translations = json::parse(R"({"ar":"حليب"})").value();
  // No legacy type is set, so the expected "milk_type" is derived from the options. The minimum 2
  // becomes 1, as a swap takes one option.
  groups.back().effect = "swaps";
  groups.back().min = 2;
  // "honey" has no add-on view and keeps its own price 120, "gone" is unavailable and drops out.
  // "single" without a maximum gives the limit 1, and with neither name nor legacy type the group
  // is called "extra".
  groups.push_back(unified("g-syrup", "", {option("vanilla", 1), option("honey", 120), option("gone", 5, false)}));
  groups.back().selection_type = "single";
  groups.push_back(unified("g-none", "None", {option("vanilla", 1, false)}));
  // "sugar" is an optional field of the latte and no add-on of the menu, so it is left to the
  // "options" group. This group ends up empty and is dropped, like "g-none" before it.
  groups.push_back(unified("g-sugar", "Sugar", {option("sugar", 10)}));
  groups.push_back(unified("g-many", "Syrups", {option("vanilla", 1)}));
  groups.back().min = -3;
  groups.back().max = 3;
  groups.back().legacy_addon_type = "syrup";
  groups.back().is_required = true;
  // The legacy type alone makes this a swap with the limit 1, though "honey" is no add-on. The
  // recipe does not hold it, so there is no default.
  groups.push_back(unified("g-type", "", {option("honey", 7)}));
  groups.back().legacy_addon_type = "milk_type";

  EXPECT_EQ(unified_modifier_groups(groups, latte, older.addons, inputs, views, "ar_EG"),
            (std::vector<ModifierGroupView>{
                {"g-milk", "حليب", ModifierGroupKind::addon, "milk_type", false, 1, 1, "milk",
                 {{"milk", "name of milk", 0}, {"oat", "name of oat", 500}}},
                {"g-syrup", "extra", ModifierGroupKind::addon, std::nullopt, false, 0, 1, std::nullopt,
                 {{"vanilla", "name of vanilla", 300}, {"honey", "name of honey", 120}}},
                {"g-many", "Syrups", ModifierGroupKind::addon, "syrup", true, 0, 3, std::nullopt,
                 {{"vanilla", "name of vanilla", 300}}},
                {"g-type", "milk_type", ModifierGroupKind::addon, "milk_type", false, 0, 1, std::nullopt,
                 {{"honey", "name of honey", 7}}},
            }));
  // A swap group whose minimum is 0 allows none.
  groups.front().min = 0;
  EXPECT_EQ(unified_modifier_groups(groups, latte, older.addons, inputs, views, "en").front().min, 0);
}

TEST(ItemModifierGroupsTest, LegacyGroupsThenOptionsForTheItemOfTheMenu) {
  const menu::SharedMenu older = test::cafe_menu();
  const auto groups = list_item_modifier_groups(older, "latte");
  ASSERT_TRUE(groups) << groups.error().display();
  ASSERT_EQ(groups->size(), 5u);
  EXPECT_EQ(groups->front().id, "type:milk_type");
  EXPECT_EQ(groups->back().id, "options");
  EXPECT_EQ(list_item_modifier_groups(older, "tea").error(), VeltoError::validation("item", "unknown item"));

  // The unified document's first entry for the item decides; an empty group list, or no entry,
  // leaves the older path.
  menu::SharedMenu current = older;
  current.unified.emplace();
  // Two entries share the id and only the first has a group, so reading the last one would fall
  // back to the legacy path. The next assignment turns the order round to check the opposite.
  current.unified->items = {{"latte", {unified("g1", "Sweet", {option("vanilla", 1)})}}, {"latte", {}}};
  const auto from_doc = list_item_modifier_groups(current, "latte");
  ASSERT_TRUE(from_doc) << from_doc.error().display();
  // One group of the document replaces all four legacy groups; the two sources are not mixed.
  // "options" is added on either path.
  ASSERT_EQ(from_doc->size(), 2u);
  EXPECT_EQ(from_doc->front().id, "g1");
  EXPECT_EQ(from_doc->back().id, "options");
  current.unified->items = {{"latte", {}}, {"latte", {unified("g1", "Sweet", {option("vanilla", 1)})}}};
  EXPECT_EQ(list_item_modifier_groups(current, "latte").value(), *groups);
  current.unified->items = {{"mocha", {unified("g1", "Sweet", {option("vanilla", 1)})}}};
  EXPECT_EQ(list_item_modifier_groups(current, "latte").value(), *groups);
}

// An item of the menu reads its add-ons through the menu's kept look-up; the same item from
// elsewhere walks the lists: both give the same groups, in the same order, with the same prices
// and defaults, whatever the menu's form.
TEST(ItemModifierGroupsTest, AnItemOfTheMenuAndTheSameItemFromElsewhereGetTheSameGroups) {
  struct Case {
    const char* name;
    menu::SharedMenu menu;
  };
  // Each menu is finished before the loop first reads it, because a menu keeps what was worked out
  // from it and must not change afterwards.
  std::vector<Case> cases;
  cases.push_back({"older", test::cafe_menu()});
  cases.push_back({"current", test::cafe_menu_current()});
  cases.push_back({"a few add-ons allowed", test::cafe_menu()});
  cases.back().menu.items.front().allowed_addon_ids = {"vanilla", "oat", "cream", "ghost"};
  cases.push_back({"the document's groups", test::cafe_menu_current()});
  {
    // This reference into `cases` is valid only until the next `push_back`, which may move the
    // elements; the block ends before that.
    menu::SharedMenu& m = cases.back().menu;
    m.unified.emplace();
    std::vector<menu::UnifiedGroup> groups;
    groups.push_back(unified("g-milk", "Milk", {option("oat", 1), option("milk", 2), option("ghost", 3)}));
    groups.back().effect = "swaps";
    groups.push_back(unified("g-top", "Top", {option("cream", 1), option("sugar", 4), option("shot", 5, false)}));
    groups.push_back(unified("g-none", "", {option("unknown", 9)}));
    m.unified->items = {{"latte", std::move(groups)}};
  }
  cases.push_back({"an add-on listed twice", test::cafe_menu()});
  cases.back().menu.addons.push_back(cases.back().menu.addons.front());
  // The price sets the copy apart from the first entry of the same id, so the two ways of looking
  // up would give different groups if they picked different entries.
  cases.back().menu.addons.back().default_price = 9999;

  for (const Case& c : cases) {
    // A copy with equal content but outside `menu.items`. It may go to `item_modifier_groups`, but
    // would fail the precondition of `menu_modifier_groups`.
    const menu::MenuItemView elsewhere = c.menu.items.front();
    const auto kept = item_modifier_groups(c.menu, c.menu.items.front());
    // Without this, two empty results would compare equal and the case would prove nothing.
    EXPECT_FALSE(kept.empty()) << c.name;
    EXPECT_EQ(kept, item_modifier_groups(c.menu, elsewhere)) << c.name;
    EXPECT_EQ(menu_modifier_groups(c.menu, c.menu.items.front()), kept) << c.name;  // kept as made
  }
}

// The check from minimums alone agrees with the built groups: it says yes exactly when one of
// them has a minimum above 0.
TEST(ItemMayNeedChoiceTest, AgreesWithTheMinimumsOfTheBuiltGroups) {
  struct Case {
    const char* name;
    std::vector<menu::AddonSlotView> slots;
    std::optional<std::int32_t> unified_min;  // none: no entry in the unified document
    bool want;
  };
  const menu::AddonSlotView required_milk{"slot-milk", "Milk", "milk_type", true, 1, 1};
  // The required flag is set but the minimum is 0, and the expected answer is no: the check goes
  // by the minimum, not by the flag.
  const menu::AddonSlotView optional_milk{"slot-milk", "Milk", "milk_type", true, 0, 1};
  const menu::AddonSlotView required_toppings{"slot-top", "Toppings", "topping", true, 2, std::nullopt};
  const Case cases[] = {
      {"no slots, no entry", {}, std::nullopt, false},
      {"a slot with a minimum", {required_milk}, std::nullopt, true},
      {"a slot without one", {optional_milk}, std::nullopt, false},
      {"a required slot without options", {required_toppings}, std::nullopt, true},  // no group: may, but need not
      {"the document's group decides, minimum 1", {optional_milk}, 1, true},
      {"the document's group decides, minimum 0", {required_milk}, 0, false},
      {"a negative minimum", {}, -2, false},
  };
  for (const Case& c : cases) {
    menu::SharedMenu m = test::cafe_menu();
    m.items.front().addon_slots = c.slots;
    if (c.unified_min) {
      m.unified.emplace();
      m.unified->items = {{"latte", {unified("g1", "Milk", {option("oat", 1)})}}};
      m.unified->items.front().modifier_groups.front().min = *c.unified_min;
    }
    EXPECT_EQ(item_may_need_choice(m, m.items.front()), c.want) << c.name;
    const auto groups = item_modifier_groups(m, m.items.front());
    const bool any_minimum =
        std::any_of(groups.begin(), groups.end(), [](const ModifierGroupView& g) { return g.min > 0; });
    // Checks one direction only: a "no" must never meet a built group with a minimum above 0. A
    // "yes" without such a group is allowed, as with the toppings slot, whose minimum is 2 but
    // which has no options and so no group.
    EXPECT_TRUE(c.want || !any_minimum) << c.name;
  }
}

TEST(OptionalFieldsGroupTest, ListsActiveFieldsOnly) {
  EXPECT_EQ(optional_fields_group(test::latte().optional_fields),
            (ModifierGroupView{"options", "options", ModifierGroupKind::optional, std::nullopt, false, 0, std::nullopt,
                               std::nullopt, {{"sugar", "Sugar", 0}}}));
  std::vector<menu::OptionalFieldView> inactive = test::latte().optional_fields;
  // The first field, "sugar", is the only active one; without it the result is no group at all
  // rather than a group with no options.
  inactive.erase(inactive.begin());
  EXPECT_EQ(optional_fields_group(inactive), std::nullopt);
  EXPECT_EQ(optional_fields_group({}), std::nullopt);
}

TEST(GroupSelectionCountsTest, CountsUnitsPerGroupOfTheRightKind) {
  const Legacy cafe{test::latte(), test::cafe_addons()};
  std::vector<ModifierGroupView> groups = cafe.groups();
  // Dereferencing needs a group to be there, which holds because the latte has an active optional
  // field.
  groups.push_back(*optional_fields_group(test::latte().optional_fields));
  groups[0].min = 1;
  // "oat" with 0 and "vanilla" with -4 count 1 each, and "shot" adds up to 3 + 1 = 4. "nowhere" is
  // in no group. "sugar" is an option only of the optional group, which does not read add-on
  // selections, so its 9 is not counted.
  const std::vector<rules::AddonSelection> addons = {
      {"oat", 0}, {"shot", 3}, {"shot", 1}, {"vanilla", -4}, {"nowhere", 5}, {"sugar", 9}};
  // "sugar" given twice counts 2. "shot" is an add-on option, and as an optional field id it adds
  // nothing to the 4 of "type:extra".
  const std::vector<std::string> optionals = {"sugar", "sugar", "ice", "shot"};
  EXPECT_EQ(group_selection_counts(groups, addons, optionals),
            (std::vector<GroupSelectionCount>{{"type:milk_type", 1, 1},
                                              {"type:coffee_type", 0, 0},
                                              {"type:syrup", 1, 0},
                                              {"type:extra", 4, 0},
                                              {"options", 2, 0}}));
  // Both ids belong to "type:extra", the group at index 3, so their sum would overflow; it stops
  // at INT64_MAX.
  const std::vector<rules::AddonSelection> huge = {{"shot", INT64_MAX}, {"more-milk", INT64_MAX}};
  EXPECT_EQ(group_selection_counts(groups, huge, {})[3].selected, INT64_MAX);
}

TEST(SwappableLegacyTypeTest, OnlyMilkAndCoffeeTypes) {
  EXPECT_TRUE(is_swappable_legacy_type("milk_type"));
  EXPECT_TRUE(is_swappable_legacy_type("coffee_type"));
  // "Milk_type" differs only in the case of one letter, which is enough to fail the byte for byte
  // comparison.
  for (const char* other : {"Milk_type", "extra", "syrup", ""}) EXPECT_FALSE(is_swappable_legacy_type(other)) << other;
}

}  // namespace
}  // namespace velto::recipe
