/*
 * Checks the path from menu item text to combo definitions and meal references, first on literal
 * JSON and then through a store. The helpers chain the pure functions: combo_rows_of parses and
 * reads rows, combos_of adds the conversion, and combo_ids wraps one combo in a row to ask only
 * whether it reads. The store tests then cover what the loaders add, which is the missing entry
 * and the two kinds of failure.
 */
#include "core/menu/combo_definitions.h"

#include <gtest/gtest.h>

#include "core/menu/menu_test_fixture.h"
#include "core/store/store.h"

namespace velto::menu {
namespace {

// The parsed list is a temporary that lives until the call returns, which is long enough because
// the rows hold their own values.
std::vector<WireComboRow> combo_rows_of(std::string_view text) {
  return read_combo_rows(json::parse_json_value_list(text).value());
}

std::vector<ComboDef> combos_of(std::string_view text, std::string_view locale = "en") {
  return combo_definitions_from_rows(combo_rows_of(text), locale);
}

// One combo row holding `combo` (JSON text); the ids of the combos that read.
std::vector<std::string> combo_ids(std::string_view combo) {
  // The combo text is spliced in as it is, so it must be one whole JSON value. An empty result
  // means that the combo was left out.
  std::vector<std::string> ids;
  for (const ComboDef& d : combos_of(R"([{"id":"c1","kind":"combo","combo":)" + std::string(combo) + "}]")) {
    ids.push_back(d.id);
  }
  return ids;
}

TEST(ComboDefinitionsTest, RowsInBothFormsAndTheirBadElements) {
  const auto got = combo_rows_of(R"([
    7, "text", {"name":"no id"}, {"id":"x","is_active":null}, {"id":"x","name":null}, {"id":5},
    {"id":"a","is_active":false,"deleted_at":null,"kind":"Combo","meal":["c1","s1"],"price":3},
    ["b","B",{"ar":"ب"},"cat",true,"2024-01-01",null,{"slots":[]}],
    ["c"],
    [],
    ["d","D",null,null,true,null,null,null,null,"surplus"]
  ])");
  // Of the eleven elements only a, b and c read. The empty array lacks the required id, and the d
  // row has ten values for nine fields.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].id, "a");
  EXPECT_FALSE(got[0].is_active);
  EXPECT_FALSE(got[0].is_deleted());  // null is no deletion
  EXPECT_FALSE(got[0].is_combo());    // "Combo" is not "combo"
  // A row keeps its meal as parsed JSON; whether that is a usable reference is decided later, in
  // meal_refs_from_rows.
  EXPECT_EQ(got[0].meal, json::parse(R"(["c1","s1"])").value());
  EXPECT_EQ(got[1].id, "b");
  EXPECT_EQ(got[1].category_id, "cat");
  // In the array form position decides: the sixth value of b is deleted_at and the seventh, null,
  // is its kind.
  EXPECT_TRUE(got[1].is_deleted());
  EXPECT_EQ(got[1].kind, std::nullopt);
  // An array may stop early; the eight fields after the id then take their defaults.
  EXPECT_EQ(got[2], (WireComboRow{.id = "c"}));
}

TEST(ComboDefinitionsTest, AnEmptyComboReadsWithEveryDefault) {
  // An empty array is a readable combo because all three fields of WireCombo may be absent,
  // whereas an empty array as a row fails for want of an id.
  EXPECT_EQ(combos_of(R"([{"id":"c1","kind":"combo","combo":{}}, {"id":"c2","kind":"combo","combo":[]}])"),
            (std::vector<ComboDef>{{.id = "c1"}, {.id = "c2"}}));
}

TEST(ComboDefinitionsTest, AComboWithEveryPartInTheDisplayLanguage) {
  const std::string text = R"([{"id":"meal","name":"Meal","name_translations":{"ar":"وجبة","fr":""},
    "category_id":"cat","kind":"combo","is_active":false,"combo":{
      "sell":{"qr":false,"other":1},
      "windows":[{"weekdays":62,"starts_at":"11:00","ends_at":"15:00"}],
      "slots":[
        {"id":"a","name":"Drink","sort":2,"min":-3,"max":0,"default_item_id":"","default_size_label":"M",
         "choices":[{"id":"ch1","menu_item_id":"cola","name":"Cola","name_translations":{"ar":"كولا"},
                     "surcharge":-50,"included_size_label":"M",
                     "size_surcharges":[{"size_label":"L","surcharge":100},["XL",150]],"sort":1},
                    {"category_id":"drinks","name":"Any drink"},
                    {"menu_item_id":"water","name":"  "},
                    {"menu_item_id":"cola","name":"Cola again"}]},
        {"id":"b","name_translations":{"en":"Main"},"sort":1,"min_picks":2},
        {"id":"c","sort":1,"max_picks":3,"min":0}
      ]}}])";
  // The L surcharge is stored as an object and XL as an array, and both must end up as the same
  // kind of record. The negative surcharge is kept as stored.
  rules::ComboChoice cola{.menu_item_id = "cola",
                          .category_id = std::nullopt,
                          .included_size_label = "M",
                          .surcharge = -50,
                          .size_surcharges = {{"L", 100}, {"XL", 150}},
                          .id = "ch1",
                          .sort = 1};
  // Four choices give only two names: the drinks choice has no menu item id, the name of water is
  // blank, and cola appears twice. The stored min -3 and max 0 come out as 0 and 1.
  ComboSlotDef drink{.id = "a",
                     .name = "Drink",
                     .choices = {cola, {.category_id = "drinks"}, {.menu_item_id = "water"}, {.menu_item_id = "cola"}},
                     .choice_names = {{"cola", "كولا"}, {"cola", "Cola again"}},
                     .default_item_id = std::nullopt,
                     .default_size_label = "M",
                     .sort = 2,
                     .min = 0,
                     .max = 1};
  // Slots b and c tie at sort 1 and keep their stored order ahead of the drink slot at 2. The
  // min_picks of 2 in b stands above its default max of 1. The unknown key in sell is skipped, so
  // only qr differs from the defaults.
  ComboDef want{.id = "meal",
                .name = "وجبة",
                .windows = {{.weekdays = 62, .starts_at = "11:00", .ends_at = "15:00"}},
                .slots = {{.id = "b", .name = "Main", .sort = 1, .min = 2, .max = 1},
                          {.id = "c", .name = "", .sort = 1, .min = 0, .max = 3},
                          drink},
                .category_id = "cat",
                .sell = rules::Sell{.qr = false},
                .is_active = false};
  // The texts have no ar_EG entry, so the Arabic names show that a locale with a region finds the
  // plain language.
  auto got = combos_of(text, "ar_EG");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], want);
  // French: an empty translation falls back to "en", then to the row's name.
  EXPECT_EQ(combos_of(text, "fr")[0].name, "Meal");
  // Index 2 is the drink slot, stored first but sorted last. Cola is translated only into Arabic,
  // so French gets its stored name.
  EXPECT_EQ(combos_of(text, "fr")[0].slots[2].choice_names,
            (std::vector<std::pair<std::string, std::string>>{{"cola", "Cola"}, {"cola", "Cola again"}}));
}

TEST(ComboDefinitionsTest, OneBadValueLeavesOnlyItsComboOut) {
  // A combo is read as one value, so a refusal at any depth must lose all of it. In the array
  // case, four values are one too many for the three fields of WireCombo.
  const std::string bad[] = {
      R"({"slots":[{"id":"s","min":1,"min_picks":1}]})",  // one field under both names
      R"({"slots":[{"id":"s","max":1,"max_picks":2}]})",
      R"({"slots":[{"id":"s","choices":[{"surcharge":150.0}]}]})",
      R"({"slots":[{"id":"s","choices":[{"surcharge":null}]}]})",
      R"({"slots":[{"id":"s","choices":[["x"]]}]})",  // a choice is an object only
      R"({"slots":[{"id":"s","choices":[{"size_surcharges":[["L"]]}]}]})",
      R"({"slots":[{"id":"s","choices":[{"size_surcharges":[["L",1,2]]}]}]})",
      R"({"slots":[{"id":"s","choices":[{"size_surcharges":[{"size_label":"L"}]}]}]})",
      R"({"slots":[{"id":"s","choices":null}]})",
      R"({"slots":[{"name":"no id"}]})",
      R"({"slots":[{"id":"s","sort":"1"}]})",
      R"({"sell":{"pos":null}})",
      R"({"sell":[true,true,true,true,true]})",
      R"({"sell":"pos"})",
      R"({"windows":[{"weekdays":256}]})",
      R"({"windows":null})",
      R"({"slots":null})",
      R"([null,[],[],1])",
      R"("combo")",
  };
  for (const std::string& combo : bad) EXPECT_TRUE(combo_ids(combo).empty()) << combo;
  // These are near neighbours of the refused texts: a negative surcharge, a null sell and a short
  // array of flags all read. The last text uses arrays throughout, in field order: flags, one
  // window, and one slot with only its id.
  const std::string good[] = {
      R"({"slots":[{"id":"s","choices":[{"surcharge":-50}]}]})",
      R"({"sell":null,"windows":[],"slots":[]})",
      R"({"sell":[false]})",
      R"([[true,false],[{"weekdays":0}],[["s"]]])",
  };
  for (const std::string& combo : good) EXPECT_EQ(combo_ids(combo), std::vector<std::string>{"c1"}) << combo;
}

TEST(ComboDefinitionsTest, WhichRowsAreCombos) {
  const auto got = combos_of(R"([
    {"id":"k1","kind":"Combo","combo":{}},
    {"id":"k2","kind":"combo","combo":{},"deleted_at":false},
    {"id":"k3","kind":"combo"},
    {"id":"k4","kind":"combo","combo":null},
    {"id":"k5","kind":"combo","combo":{},"deleted_at":null},
    {"id":"k5","kind":"combo","combo":{"slots":[{"id":"x"}]}}
  ])");
  // k1 fails on the case of its kind, k2 because false in deleted_at still counts as deleted, and
  // k3 and k4 because they hold no combo.
  ASSERT_EQ(got.size(), 2u);  // both rows of one id are listed
  EXPECT_EQ(got[0].id, "k5");
  EXPECT_EQ(got[1].slots.size(), 1u);
}

TEST(ComboDefinitionsTest, SlotsKeepTheirOrderWithinEqualSort) {
  const auto got = combos_of(R"([{"id":"c","kind":"combo","combo":{"slots":[
    {"id":"a","sort":2},{"id":"b","sort":1},{"id":"c","sort":1},{"id":"d","sort":-1}]}}])");
  std::vector<std::string> ids;
  for (const ComboSlotDef& s : got.at(0).slots) ids.push_back(s.id);
  // The sort is signed, so d at -1 comes first, and b stays ahead of c in their tie at 1.
  EXPECT_EQ(ids, (std::vector<std::string>{"d", "b", "c", "a"}));
}

TEST(ComboDefinitionsTest, MealReferences) {
  const auto got = meal_refs_from_rows(combo_rows_of(R"([
    {"id":"burger","meal":{"combo_id":"c1","slot_id":"s1"}},
    {"id":"fries","meal":["c1","s2"]},
    {"id":"a","meal":["c1"]},
    {"id":"b","meal":["c1","s1","x"]},
    {"id":"c","meal":{"combo_id":"c1","slot_id":""}},
    {"id":"d","meal":{"combo_id":"c1","slot_id":"s1","combo_id":"c2"}},
    {"id":"e","meal":null},
    {"id":"f","meal":{"combo_id":"c1","slot_id":"s1"},"kind":"combo"},
    {"id":"g","meal":{"combo_id":"c1","slot_id":"s1"},"deleted_at":"2024-01-01"},
    {"id":"h","meal":{"combo_id":"c1","slot_id":"s1"},"kind":"Combo","is_active":false},
    {"id":"burger","meal":["c2","s9"]}
  ])"));
  // A repeated key is refused as reading the text refuses it, so "d" has no meal reference.
  const MealRefs want = {{"burger", {"c2", "s9"}}, {"fries", {"c1", "s2"}}, {"h", {"c1", "s1"}}};
  // The second burger row replaces the first. h stays, since its kind is not exactly "combo" and
  // inactive rows count too, while f is a combo and g is deleted. a and b have the wrong number of
  // values, and c has an empty slot id.
  EXPECT_EQ(got, want);
}

class ComboDefinitionsStoreTest : public velto::test::MenuFixture {};

TEST_F(ComboDefinitionsStoreTest, TheEntryAndItsFailures) {
  // This has to come before the first kv_set, as it checks that a store without the entry gives
  // empty results and no error.
  EXPECT_TRUE(load_combo_definitions(store(), "en").value().empty());
  EXPECT_TRUE(load_meal_refs(store()).value().empty());

  // One entry serves both loaders: c is only a combo and i only a meal item, so each result also
  // shows that the other row is ignored.
  ASSERT_TRUE(store().kv_set(key::menu_items, R"([{"id":"c","kind":"combo","combo":{}},{"id":"i","meal":["c","s"]}])"));
  EXPECT_EQ(load_combo_definitions(store(), "en").value(), (std::vector<ComboDef>{{.id = "c"}}));
  EXPECT_EQ(load_meal_refs(store()).value(), (MealRefs{{"i", {"c", "s"}}}));

  // An object, a trailing comma and text after the array must all fail in the same way, and in all
  // three loaders.
  for (const char* text : {R"({"id":"c"})", "[1,]", "[] x"}) {
    ASSERT_TRUE(store().kv_set(key::menu_items, text));
    for (const VeltoError& e : {load_combo_rows(store()).error(), load_combo_definitions(store(), "en").error(),
                                load_meal_refs(store()).error()}) {
      EXPECT_EQ(e.kind, ErrorKind::internal) << text;
      EXPECT_TRUE(e.detail.starts_with("json: ")) << e.detail;
    }
  }
  // Reads are broken last because the checks above need them. The "db: " prefix shows that a store
  // error is passed on and not relabelled as a JSON one.
  break_kv_reads();
  auto failed = load_meal_refs(store());
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().detail.starts_with("db: ")) << failed.error().detail;
}

}  // namespace
}  // namespace velto::menu
