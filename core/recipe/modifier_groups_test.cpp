#include "core/recipe/modifier_groups.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/recipe/item_config_test_fixture.h"
#include "core/recipe/rule_inputs.h"

namespace velto::recipe {
namespace {

using Options = std::vector<ModifierOptionView>;

struct Legacy {
  menu::MenuItemView item;
  std::vector<menu::AddonItemView> addons;

  std::vector<ModifierGroupView> groups() const {
    const rules::ItemContext inputs = test::legacy_inputs(item, addons);
    return legacy_modifier_groups(item, inputs, item_addon_views(inputs, addons));
  }
};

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
  for (const char* type : {"extra", "zeta", "alpha", "coffee_type", "milk_type"}) {
    order.addons.push_back(test::addon(std::string("a-") + type, type, type, 10, {}));
  }
  std::vector<std::string> ids;
  for (const ModifierGroupView& g : order.groups()) ids.push_back(g.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"type:milk_type", "type:coffee_type", "type:alpha", "type:zeta", "type:extra"}));

  // Allowed ids narrow the candidates; an empty list allows every active add-on.
  Legacy narrow = cafe;
  narrow.item.allowed_addon_ids = {"oat", "cream", "vanilla"};
  const auto narrowed = narrow.groups();
  ASSERT_EQ(narrowed.size(), 2u);
  EXPECT_EQ(narrowed[0].options, (Options{{"oat", "Oat milk", 500}}));
  EXPECT_EQ(narrowed[0].default_option_id, std::nullopt);  // whole milk is not offered
  EXPECT_EQ(narrowed[1].id, "type:syrup");
}

TEST(LegacyModifierGroupsTest, SlotsCoverTheirTypesAndKeepTheirLimits) {
  Legacy cafe{test::latte(), test::cafe_addons()};
  cafe.item.addon_slots = {
      {"slot-milk", "Milk", "milk_type", true, 2, 3},
      {"slot-extra", std::nullopt, "extra", false, -1, 3},
      {"slot-bean", "Beans", "coffee_type", false, 0, 0},
      {"slot-none", "Toppings", "topping", false, 0, std::nullopt},
  };
  const auto groups = cafe.groups();
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0], (ModifierGroupView{"slot-milk", "Milk", ModifierGroupKind::addon, "milk_type", true, 2, 1, "milk",
                                          {{"milk", "Whole milk", 0}, {"oat", "Oat milk", 500}}}));
  EXPECT_EQ(groups[1], (ModifierGroupView{"slot-extra", "extra", ModifierGroupKind::addon, "extra", false, 0, 3,
                                          std::nullopt, {{"shot", "Extra shot", 400}, {"more-milk", "Extra milk", 200}}}));
  EXPECT_EQ(groups[2].max, 0);
  EXPECT_EQ(groups[2].default_option_id, "beans");
  // The topping slot has no options and no group; only syrup is left for a type group.
  EXPECT_EQ(groups[3].id, "type:syrup");
}

TEST(ItemModifierGroupsTest, LegacyGroupsThenOptionsForTheItemOfTheMenu) {
  const menu::SharedMenu older = test::cafe_menu();
  const auto groups = list_item_modifier_groups(older, "latte");
  ASSERT_TRUE(groups) << groups.error().display();
  ASSERT_EQ(groups->size(), 5u);
  EXPECT_EQ(groups->front().id, "type:milk_type");
  EXPECT_EQ(groups->back().id, "options");
  EXPECT_EQ(list_item_modifier_groups(older, "tea").error(), VeltoError::validation("item", "unknown item"));
}

TEST(OptionalFieldsGroupTest, ListsActiveFieldsOnly) {
  EXPECT_EQ(optional_fields_group(test::latte().optional_fields),
            (ModifierGroupView{"options", "options", ModifierGroupKind::optional, std::nullopt, false, 0, std::nullopt,
                               std::nullopt, {{"sugar", "Sugar", 0}}}));
  std::vector<menu::OptionalFieldView> inactive = test::latte().optional_fields;
  inactive.erase(inactive.begin());
  EXPECT_EQ(optional_fields_group(inactive), std::nullopt);
  EXPECT_EQ(optional_fields_group({}), std::nullopt);
}

TEST(GroupSelectionCountsTest, CountsUnitsPerGroupOfTheRightKind) {
  const Legacy cafe{test::latte(), test::cafe_addons()};
  std::vector<ModifierGroupView> groups = cafe.groups();
  groups.push_back(*optional_fields_group(test::latte().optional_fields));
  groups[0].min = 1;
  const std::vector<rules::AddonSelection> addons = {
      {"oat", 0}, {"shot", 3}, {"shot", 1}, {"vanilla", -4}, {"nowhere", 5}, {"sugar", 9}};
  const std::vector<std::string> optionals = {"sugar", "sugar", "ice", "shot"};
  EXPECT_EQ(group_selection_counts(groups, addons, optionals),
            (std::vector<GroupSelectionCount>{{"type:milk_type", 1, 1},
                                              {"type:coffee_type", 0, 0},
                                              {"type:syrup", 1, 0},
                                              {"type:extra", 4, 0},
                                              {"options", 2, 0}}));
  const std::vector<rules::AddonSelection> huge = {{"shot", INT64_MAX}, {"more-milk", INT64_MAX}};
  EXPECT_EQ(group_selection_counts(groups, huge, {})[3].selected, INT64_MAX);
}

TEST(SwappableLegacyTypeTest, OnlyMilkAndCoffeeTypes) {
  EXPECT_TRUE(is_swappable_legacy_type("milk_type"));
  EXPECT_TRUE(is_swappable_legacy_type("coffee_type"));
  for (const char* other : {"Milk_type", "extra", "syrup", ""}) EXPECT_FALSE(is_swappable_legacy_type(other)) << other;
}

}  // namespace
}  // namespace velto::recipe
