/*
 * Checks the path from cached JSON to views at three levels: json_quantity alone, menu_item_view
 * on items built from literals, and load_catalog_items against a real store entry. The first two
 * need no store; the last uses a fixture that writes the entry and can make its reads fail.
 */
#include "core/menu/menu_item_view.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/menu/catalog_keys.h"
#include "core/menu/json_quantity.h"
#include "core/menu/menu_test_fixture.h"
#include "core/store/store.h"

namespace velto::menu {
namespace {

// Reduces the views to their names, so one comparison checks which items were kept and in what
// order.
std::vector<std::string> names_of(const std::vector<MenuItemView>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.name);
  return out;
}

// A literal that does not read as an item makes value() throw, so a mistake in the test data fails
// the test at once.
FullItem item_from(std::string_view text) { return read_full_item(*json::parse(text)).value(); }

TEST(JsonQuantityTest, NumbersAndNumericTextsOnly) {
  // The large integer is 2^64 - 1, which no double holds; both it and the expected literal round
  // to 2^64, so they compare equal. "+42" passes while "+-2" does not, as only one sign is
  // allowed.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"3", 3.0},          {"-2", -2.0},        {"2.5", 2.5},           {"18446744073709551615", 18446744073709551615.0},
      {R"("2.5")", 2.5},   {R"("+42")", 42.0},  {R"("-1e2")", -100.0},  {R"("1e999")", std::nullopt},
      {R"(" 2")", std::nullopt},  {R"("2 ")", std::nullopt},  {R"("+-2")", std::nullopt},
      {R"("abc")", std::nullopt}, {R"("")", std::nullopt},    {R"("inf")", std::nullopt},
      {R"("nan")", std::nullopt}, {"true", std::nullopt},     {"null", std::nullopt},
      {"[1]", std::nullopt},
  };
  // The text is streamed so that a failure names its row.
  for (const auto& [text, want] : cases) EXPECT_EQ(json_quantity(*json::parse(text)), want) << text;
}

TEST(MenuItemViewTest, TextsArePickedForTheLocale) {
  // The data mixes forms on purpose of the checks below: an id in capitals, a category id in
  // braces, a negative price, a slot without a label and a step that has only an empty animation.
  const FullItem item = item_from(R"({
    "id":"0B7E8F3A-1C2D-4E5F-8A9B-0C1D2E3F4A5B","name":"Tea","base_price":-150,"is_active":false,
    "name_translations":{"ar":"شاي","en":"Black tea","fr":""},
    "description":"Hot","description_translations":{"ar_EG":"سخن"},
    "category_id":"{11111111-2222-3333-4444-555555555555}",
    "addon_slots":[{"id":"11111111-2222-3333-4444-555555555555","label":"Milk","label_translations":{"ar":"حليب"},
                    "addon_type":"milk","is_required":false,"min_selections":0},
                   {"id":"11111111-2222-3333-4444-555555555555","label_translations":{"en":"Never"},
                    "addon_type":"syrup","is_required":true,"min_selections":1,"max_selections":3}],
    "recipe_steps":[{"name":"Steep","name_ar":""},{"note_ar":"ببطء","name":"","name_ar":"صب"},{"animation_url":""}]
  })");
  struct Case {
    const char* locale;
    const char* name;
    const char* description;
    const char* slot_label;
    const char* step0;
    const char* step1;
    const char* note1;
  };
  // Names fall from "ar_EG" to "ar" by the language part. Descriptions show that it does not work
  // the other way: the only key is "ar_EG", so locale "ar" finds nothing and gets the plain "Hot".
  const Case cases[] = {
      {"ar_EG", "شاي", "سخن", "حليب", "Steep", "صب", "ببطء"},  // language part; an empty Arabic step falls back
      {"ar", "شاي", "Hot", "حليب", "Steep", "صب", "ببطء"},
      {"fr", "Black tea", "Hot", "Milk", "Steep", "صب", "ببطء"},  // an empty translation is missing: "en" wins
      {"en", "Black tea", "Hot", "Milk", "Steep", "صب", "ببطء"},  // an absent note counts as empty
  };
  for (const Case& c : cases) {
    // The item is copied into the call, so every round starts from the same untouched item.
    const MenuItemView v = menu_item_view(item, c.locale);
    EXPECT_EQ(v.name, c.name) << c.locale;
    EXPECT_EQ(v.description, c.description) << c.locale;
    // ASSERT rather than EXPECT, because the next lines index into the list and must not run if it
    // is shorter.
    ASSERT_EQ(v.addon_slots.size(), 2u);
    EXPECT_EQ(v.addon_slots[0].label, c.slot_label) << c.locale;
    EXPECT_EQ(v.addon_slots[1].label, std::nullopt) << "no label stays none, whatever its translations";
    ASSERT_EQ(v.recipe_steps.size(), 3u);
    EXPECT_EQ(v.recipe_steps[0].name, c.step0) << c.locale;
    // The plain wording of this step is empty, so even "fr" and "en" get the Arabic one.
    EXPECT_EQ(v.recipe_steps[1].name, c.step1) << c.locale;
    EXPECT_EQ(v.recipe_steps[1].note, c.note1) << c.locale;
    EXPECT_EQ(v.recipe_steps[2].note, std::nullopt);
    EXPECT_EQ(v.recipe_steps[2].image_url, std::nullopt);
  }
  const MenuItemView v = menu_item_view(item, "en");
  // Ids are parsed and written again, so capitals come out lower-case and the braces of the
  // category id disappear.
  EXPECT_EQ(v.id, "0b7e8f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
  EXPECT_EQ(v.category_id, "11111111-2222-3333-4444-555555555555");
  EXPECT_EQ(v.base_price_minor, -150);
  EXPECT_FALSE(v.is_active);
  EXPECT_EQ(v.addon_slots[1].max_selections, 3);
  // The item has no "kind" at all, and anything but "combo" counts as "item".
  EXPECT_EQ(v.kind, "item");

  // No description stays none whatever its translations; odd translation values give the plain name.
  const FullItem plain = item_from(R"({"id":"11111111-2222-3333-4444-555555555555","name":"Tea","base_price":1,
    "is_active":true,"name_translations":"شاي","description_translations":{"en":"Hot"}})");
  // Here `name_translations` is a bare string, not an object. The item still reads, and the pick
  // falls back to its own name.
  EXPECT_EQ(menu_item_view(plain, "ar").name, "Tea");
  EXPECT_EQ(menu_item_view(plain, "en").description, std::nullopt);
}

TEST(MenuItemViewTest, EmptyTextsAndQuantities) {
  // Pairs a numeric text, "2.5", with one that is no number, "lots", in both lists, because recipe
  // lines and optional fields treat the second differently. The last optional field is in array
  // form and stops after five values, leaving the other four to their defaults.
  const FullItem item = item_from(R"({
    "id":"11111111-2222-3333-4444-555555555555","name":"Latte","base_price":2500,"is_active":true,
    "image_url":"","default_milk_addon_id":"",
    "sizes":[{"id":"11111111-2222-3333-4444-555555555555","label":"L","price_override":3000,"is_active":true}],
    "recipes":[{"quantity_used":"2.5","size_label":"","org_ingredient_id":""},
               {"ingredient_name":"Milk","quantity_used":"lots","size_label":"L","org_ingredient_id":"m"},
               {"quantity_used":null}],
    "optional_fields":[{"id":"11111111-2222-3333-4444-555555555555","name":"Shot","price":500,"is_active":true,
                        "ingredient_name":"","ingredient_unit":"","org_ingredient_id":"","quantity_used":"2.5"},
                       {"id":"11111111-2222-3333-4444-555555555555","name":"Foam","price":0,"is_active":false,
                        "ingredient_name":"Milk","quantity_used":"lots"},
                       ["11111111-2222-3333-4444-555555555555","Ice",null,0,true]]
  })");
  const MenuItemView v = menu_item_view(item, "en");
  EXPECT_EQ(v.image_url, "");  // the item's own empty texts stay
  EXPECT_EQ(v.default_milk_addon_id, "");
  // The braces fill the members in declared order, so moving a member of ItemSizeView changes what
  // this compares.
  EXPECT_EQ(v.sizes, (std::vector<ItemSizeView>{{"11111111-2222-3333-4444-555555555555", "L", 3000, true}}));
  // The values are ingredient name, quantity, unit, ingredient id, category and size label. "lots"
  // and null both end as 0.0, and an empty size label or ingredient id as none, while an empty
  // name, unit or category stays empty text.
  const std::vector<RecipeLineView> lines = {
      {"", 2.5, "", std::nullopt, "", std::nullopt},
      {"Milk", 0.0, "", "m", "", "L"},
      {"", 0.0, "", std::nullopt, "", std::nullopt},
  };
  EXPECT_EQ(v.recipe_lines, lines);
  ASSERT_EQ(v.optional_fields.size(), 3u);
  EXPECT_EQ(v.optional_fields[0].quantity_used, 2.5);
  EXPECT_EQ(v.optional_fields[0].ingredient_name, std::nullopt);
  EXPECT_EQ(v.optional_fields[0].ingredient_unit, std::nullopt);
  EXPECT_EQ(v.optional_fields[0].org_ingredient_id, std::nullopt);
  // The same "lots" that gave 0.0 in a recipe line gives none here.
  EXPECT_EQ(v.optional_fields[1].quantity_used, std::nullopt);
  EXPECT_EQ(v.optional_fields[1].ingredient_name, "Milk");
  EXPECT_EQ(v.optional_fields[2].quantity_used, std::nullopt);
  EXPECT_EQ(v.optional_fields[2].name, "Ice");
}

// Adds one helper to the shared fixture, whose `core` owns the store that the tests write to and
// load from.
class LoadCatalogItemsTest : public velto::test::MenuFixture {
 protected:
  // ASSERT_TRUE leaves the function with a plain return, so this helper has to return void.
  void put(std::string_view text) { ASSERT_TRUE(core->store().kv_set(key::menu_items, text)); }
};

TEST_F(LoadCatalogItemsTest, SkipsUnreadableAndDeletedItemsAndKeepsStoredOrder) {
  EXPECT_TRUE(load_catalog_items(core->store(), "en").value().empty());  // no entry
  // Blanks around and inside the brackets are allowed, and an empty array gives the same result as
  // no entry.
  put(" [ ] ");
  EXPECT_TRUE(load_catalog_items(core->store(), "en").value().empty());
  // Six elements, of which three survive: "No flag" lacks the required `is_active`, "Gone" is
  // deleted, and the bare string is no item. The last element is an item in array form that
  // repeats the first one's id.
  put(R"([
    {"id":"11111111-2222-3333-4444-555555555555","name":"First","base_price":100,"is_active":true,"kind":"combo"},
    {"id":"11111111-2222-3333-4444-555555555556","name":"No flag","base_price":100},
    {"id":"11111111-2222-3333-4444-555555555557","name":"Gone","base_price":100,"is_active":true,
     "deleted_at":"2025-01-01T00:00:00Z"},
    "not an item",
    {"id":"11111111-2222-3333-4444-555555555558","name":"Off","base_price":100,"is_active":false,"kind":"Combo"},
    ["11111111-2222-3333-4444-555555555555","First",null,null,null,null,100,null,true]
  ])");
  const auto items = load_catalog_items(core->store(), "en");
  ASSERT_TRUE(items.has_value()) << items.error().detail;
  EXPECT_EQ(names_of(*items), (std::vector<std::string>{"First", "Off", "First"}));  // same id twice: both
  EXPECT_EQ((*items)[0].kind, "combo");
  // "Combo" with a capital is not "combo", so it falls to "item". The item is also inactive and
  // still listed, since the loader does not filter on that.
  EXPECT_EQ((*items)[1].kind, "item");
  EXPECT_FALSE((*items)[1].is_active);
}

TEST_F(LoadCatalogItemsTest, AnEntryThatIsNoArrayOrAFailedReadIsAnError) {
  // The four texts are valid JSON of the wrong type, no JSON, an entry that exists but is empty,
  // and an array with text after it. In the last, the element 1 would merely be skipped; the
  // trailing "x" causes the error.
  for (const char* text : {R"({"id":"x"})", "not json", "", "[1] x"}) {
    put(text);
    const auto items = load_catalog_items(core->store(), "en");
    ASSERT_FALSE(items.has_value()) << text;
    EXPECT_EQ(items.error().kind, ErrorKind::internal);
    EXPECT_TRUE(items.error().detail.starts_with("json: ")) << items.error().detail;
  }
  // A valid entry is stored first, so that the error below can come only from the failed read and
  // not from the text.
  put("[]");
  break_kv_reads();
  const auto failed = load_catalog_items(core->store(), "en");
  ASSERT_FALSE(failed.has_value());
  // The prefix tells the two failures apart: "db: " for the store, "json: " for the text.
  EXPECT_TRUE(failed.error().detail.starts_with("db: ")) << failed.error().detail;
}

}  // namespace
}  // namespace velto::menu
