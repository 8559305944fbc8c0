#include "core/wiring/menu_wiring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "base/json/json.h"
#include "core/combos/combo_sheet.h"
#include "core/core_test_fixture.h"
#include "core/menu/catalog_keys.h"
#include "core/menu/menu_slot.h"
#include "core/recipe/modifier_groups.h"
#include "core/recipe/rule_inputs.h"
#include "core/store/store.h"
#include "testing/generated_catalog.h"
#include "testing/test_data.h"

namespace velto {
namespace {

// One record to a line, fields in wire order (discounts: their values in wire order).
template <class T>
std::string lines_of(const std::vector<T>& records) {
  std::string out = "[\n";
  for (std::size_t i = 0; i < records.size(); ++i) out += json::to_json(records[i]) + (i + 1 < records.size() ? ",\n" : "\n");
  return out + "]\n";
}

class CatalogListsTest : public test::CoreFixture {
 protected:
  void load_fixture() {
    const std::pair<std::string_view, const char*> files[] = {
        {menu::key::menu_items, "catalog_menu_items.json"},
        {menu::key::categories, "catalog_categories.json"},
        {menu::key::addons, "catalog_addons.json"},
        {menu::key::discounts, "catalog_discounts.json"},
    };
    for (const auto& [key, file] : files) {
      const std::string text = testing::read_test_file(testing::test_data_path(std::string("core/menu/testdata/") + file));
      ASSERT_FALSE(text.empty()) << file;
      ASSERT_TRUE(core->store().kv_set(key, text));
    }
  }
};

TEST_F(CatalogListsTest, GoldenListsPerLocale) {
  load_fixture();
  for (const char* locale : {"en", "ar_EG", "fr"}) {
    core->set_locale(locale);
    const auto categories = list_categories(*core);
    const auto items = list_menu_items(*core);
    const auto addons = list_addon_items(*core);
    const auto discounts = list_discounts(*core);
    ASSERT_TRUE(categories && items && addons && discounts) << locale;
    std::string discount_lines = "[\n";
    for (const menu::DiscountView& d : *discounts) {
      if (discount_lines.size() > 2) discount_lines.insert(discount_lines.size() - 1, ",");
      discount_lines += json::to_string(json::Value(json::Array{json::Value(d.id), json::Value(d.name), json::Value(d.dtype),
                                                                json::Value(d.value), json::Value(d.is_active)})) + "\n";
    }
    const std::string actual = "categories " + lines_of(*categories) + "menu_items " + lines_of(*items) +
                               "addon_items " + lines_of(*addons) + "discounts " + discount_lines + "]\n";
    const std::string golden = std::string("core/menu/testdata/catalog_lists_") + locale + ".golden";
    EXPECT_EQ(actual, testing::golden_text(golden, actual)) << golden;
  }
}

TEST_F(CatalogListsTest, AnItemsAddonsComeInTheCoresLanguageAndAnUnknownItemIsRefused) {
  const std::string latte = "a1000000-0000-4000-8000-000000000001";  // the menu's id, as the item list gives it
  EXPECT_EQ(list_item_addons(*core, latte).error(), VeltoError::validation("item", "unknown item"));  // no menu yet
  load_fixture();
  core->set_locale("fr");
  auto addons = list_item_addons(*core, latte);
  ASSERT_TRUE(addons) << addons.error().display();
  ASSERT_EQ(addons->size(), 1u);  // vanilla is inactive
  EXPECT_EQ((*addons)[0].name, "Lait d'avoine");
  EXPECT_EQ(list_item_addons(*core, "a1000000-0000-4000-8000-000000000099").error(),
            VeltoError::validation("item", "unknown item"));
}

std::size_t listed_combo_count(const std::vector<menu::MenuItemView>& items) {
  return static_cast<std::size_t>(
      std::count_if(items.begin(), items.end(), [](const menu::MenuItemView& i) { return i.kind == "combo"; }));
}

TEST_F(CatalogListsTest, AComboLeavesTheListWhenItsWindowClosesAndComesBackWhenItOpens) {
  const auto catalog = testing::generate_catalog({.items = 20, .modifier_groups = 4, .combos = 3, .categories = 4,
                                                  .addons = 6, .deals = 0, .discounts = 0});
  ASSERT_TRUE(core->store().kv_set_batch(catalog.entries()));
  // The first combo sells only from 11:00 to 13:00 branch time (the clock starts at 12:00 in Cairo).
  json::Value items = json::parse(catalog.menu_items).value();
  for (json::Value& row : *items.as_array()) {
    const json::Value* kind = row.find("kind");
    if (kind == nullptr || kind->as_string() == nullptr || *kind->as_string() != "combo") continue;
    row["combo"]["windows"] = json::Array{json::Object::from_members({{"starts_at", "11:00"}, {"ends_at", "13:00"}})};
    break;
  }
  std::string text;
  json::Writer(text).value(items);
  ASSERT_TRUE(core->store().kv_set(menu::key::menu_items, text));
  menu::invalidate_catalog_view(core->menu());

  EXPECT_EQ(listed_combo_count(list_menu_items(*core).value()), 3u);
  clock.advance(std::chrono::hours(2));
  EXPECT_EQ(listed_combo_count(list_menu_items(*core).value()), 2u);
  clock.advance(std::chrono::hours(22));
  EXPECT_EQ(listed_combo_count(list_menu_items(*core).value()), 3u);
}

// The first combo's sheet as the sell screen asks for it, and the same read from a copy of the
// core's menu, which has kept nothing yet.
struct SheetReads {
  combos::ComboDetail kept;
  combos::ComboDetail fresh;
};

SheetReads first_combo_sheet(Core& core) {
  const auto menu = load_menu_items(core).value();
  const auto context = load_sell_context(core, *menu);
  auto kept = combos::combo_detail({*menu, menu->combos, menu->meal_refs}, testing::combo_id(0), context, "en");
  const menu::SharedMenu copy = *menu;
  auto fresh = combos::combo_detail({copy, copy.combos, copy.meal_refs}, testing::combo_id(0), context, "en");
  EXPECT_TRUE(kept && fresh);
  return {kept.value_or(combos::ComboDetail{}), fresh.value_or(combos::ComboDetail{})};
}

TEST_F(CatalogListsTest, AComboSheetShowsThePulledMenusGroupsNeverTheOldOnes) {
  // Every item has groups, the first of them without a default: required in one catalog (the
  // sheet must ask for a choice), optional in the other (nothing left to choose).
  const auto catalog = testing::generate_catalog({.items = 20, .modifier_groups = 40, .combos = 3, .categories = 4,
                                                  .addons = 6, .deals = 0, .discounts = 0});
  const auto replaced = [](std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
    return text;
  };
  const std::string required = catalog.unified;
  const std::string optional = replaced(replaced(required, R"("is_required":true)", R"("is_required":false)"),
                                        R"("min":1,)", R"("min":0,)");
  ASSERT_NE(optional, required);
  ASSERT_TRUE(core->store().kv_set_batch(catalog.entries()));
  const std::pair<std::string, std::string> pulls[] = {{required, optional}, {optional, required}};
  for (const auto& [first, then] : pulls) {
    SCOPED_TRACE(first == required ? "required, then optional" : "optional, then required");
    ASSERT_TRUE(core->store().kv_set(menu::key::unified, first));
    menu::invalidate_catalog_view(core->menu());
    const SheetReads before = first_combo_sheet(*core);
    EXPECT_EQ(first_combo_sheet(*core).kept, before.kept);  // read again from what the menu kept
    ASSERT_TRUE(core->store().kv_set(menu::key::unified, then));
    menu::invalidate_catalog_view(core->menu());
    const SheetReads after = first_combo_sheet(*core);

    EXPECT_EQ(before.kept, before.fresh);
    EXPECT_EQ(after.kept, after.fresh);
    ASSERT_FALSE(before.kept.slots.empty() || after.kept.slots.empty());
    std::size_t offered = 0;
    for (const SheetReads* read : {&before, &after}) {
      const bool needed = (read == &before ? first : then) == required;
      for (const combos::ComboChoiceDetail& choice : read->kept.slots[0].choices) {
        if (!choice.available) continue;
        ++offered;
        EXPECT_TRUE(choice.has_options) << choice.item_id;
        EXPECT_EQ(choice.needs_choice, needed) << choice.item_id;
      }
    }
    EXPECT_GT(offered, 0u);
  }
}

// A refresh makes the combo sheets' groups before any sheet asks; the sheets then read as they do
// from a menu that has kept nothing, on the first read and on later ones, for every combo.
// A combo's sheet reads the same from a menu whose sheets were made beforehand (by a catalog
// refresh, or by the screen's list that built the menu off the UI's thread) as from a fresh copy,
// on the first read and later ones.
class PreparedMenuTest : public CatalogListsTest, public ::testing::WithParamInterface<int> {};

TEST_P(PreparedMenuTest, ACombosSheetReadsTheSameFromAPreparedMenu) {
  const auto catalog = testing::generate_catalog({.items = 24, .modifier_groups = 24, .combos = 3, .categories = 4,
                                                  .addons = 12, .deals = 0, .discounts = 0, .first_grouped_item = 6,
                                                  .options_are_addons = true});
  ASSERT_TRUE(core->store().kv_set_batch(catalog.entries()));
  menu::invalidate_catalog_view(core->menu());
  if (GetParam() == 0) {
    ASSERT_TRUE(prepare_menu_for_screens(*core));
  } else {
    ASSERT_TRUE(list_menu_items(*core));
  }
  const auto menu = load_menu_items(*core).value();
  EXPECT_EQ(load_menu_items(*core).value(), menu);  // the slot's own menu was prepared, not a copy
  const auto context = load_sell_context(*core, *menu);
  const menu::SharedMenu copy = *menu;
  std::size_t choices = 0;
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const auto first = combos::combo_detail({*menu, menu->combos, menu->meal_refs}, testing::combo_id(c), context, "en");
    const auto again = combos::combo_detail({*menu, menu->combos, menu->meal_refs}, testing::combo_id(c), context, "en");
    const auto fresh = combos::combo_detail({copy, copy.combos, copy.meal_refs}, testing::combo_id(c), context, "en");
    ASSERT_TRUE(first && fresh);
    EXPECT_EQ(*first, *fresh);
    EXPECT_EQ(again, first);
    for (const auto& slot : first->slots) choices += slot.choices.size();
  }
  EXPECT_GT(choices, 3u);
}

INSTANTIATE_TEST_SUITE_P(Made, PreparedMenuTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("ByTheRefresh") : std::string("ByTheScreensList");
                         });

// An item's groups built the long way: fresh rule inputs and a view of every add-on of the menu.
std::vector<recipe::ModifierGroupView> whole_list_groups(const menu::SharedMenu& m, const menu::MenuItemView& item) {
  const rules::ItemContext inputs = recipe::build_rule_inputs(m, item, m.addons);
  const std::vector<recipe::ItemAddonView> views = recipe::item_addon_views(inputs, m.addons);
  const menu::UnifiedItem* entry = menu::find_unified_item(m, item.id);
  auto groups = entry != nullptr && !entry->modifier_groups.empty()
                    ? recipe::unified_modifier_groups(entry->modifier_groups, item, m.addons, inputs, views, m.locale)
                    : recipe::legacy_modifier_groups(item, inputs, views);
  if (auto options = recipe::optional_fields_group(item.optional_fields)) groups.push_back(std::move(*options));
  return groups;
}

// The groups a menu keeps, made from the few add-ons each item can show, are those of the whole
// list, on the first read and on later ones: for items of the catalog document (whose options are
// add-ons), items of the older path that allow some add-ons, and one that allows every add-on.
TEST_F(CatalogListsTest, AnItemsKeptGroupsAreTheGroupsOfTheWholeAddonList) {
  const auto catalog = testing::generate_catalog({.items = 24, .modifier_groups = 24, .combos = 2, .categories = 4,
                                                  .addons = 12, .deals = 0, .discounts = 0, .first_grouped_item = 12,
                                                  .options_are_addons = true});
  ASSERT_TRUE(core->store().kv_set_batch(catalog.entries()));
  menu::SharedMenu m = *load_menu_items(*core).value();
  ASSERT_FALSE(m.items[1].allowed_addon_ids.empty());
  m.items[1].allowed_addon_ids.clear();
  std::size_t options = 0;
  for (int read = 0; read < 2; ++read) {
    for (const menu::MenuItemView& item : m.items) {
      SCOPED_TRACE(item.id);
      const auto& kept = recipe::menu_modifier_groups(m, item);
      EXPECT_EQ(kept, whole_list_groups(m, item));
      const menu::MenuItemView outside = item;  // no element of the menu: reads nothing kept
      EXPECT_EQ(recipe::item_modifier_groups(m, outside), kept);
      for (const recipe::ModifierGroupView& g : kept) options += g.options.size();
    }
  }
  EXPECT_GT(options, 2 * m.items.size());
}

}  // namespace
}  // namespace velto
