/*
 * Pins down which catalog texts are read and what they become, which are refused, and which item a
 * lookup returns. The first tests feed literal texts straight to the parser or look up items in a
 * parsed document. The fixture test goes through a store, to show that a missing entry, an
 * unreadable one and a failed read look the same to the caller.
 */
#include "core/menu/unified_catalog.h"

#include <gtest/gtest.h>

#include "core/menu/menu_test_fixture.h"
#include "core/store/store.h"

namespace velto::menu {
namespace {

json::Value json_of(std::string_view text) { return json::parse(text).value(); }

// The fields not named here keep their defaults, which is what a group with only its required key
// must read as.
UnifiedGroup unified_group(std::string id) { return UnifiedGroup{.group_id = std::move(id)}; }
UnifiedOption unified_option(std::string id, std::string name) {
  return UnifiedOption{.id = std::move(id), .name = std::move(name)};
}

TEST(UnifiedCatalogTest, ReadableDocuments) {
  // Every field of this group is set away from its default, so a key that the parser missed would
  // make the comparison fail.
  UnifiedGroup full = unified_group("g1");
  full.name = "Milk";
  full.name_translations = json_of(R"({"ar":"حليب"})");
  full.selection_type = "Single";  // held as sent, not "single"
  full.min = -2;
  full.max = 1;
  full.is_required = true;
  full.legacy_addon_type = "milk_type";
  full.effect = "swaps";
  UnifiedOption oat = unified_option("o1", "Oat");
  oat.price = -50;
  oat.is_available = false;
  oat.is_default = true;
  full.options = {oat, unified_option("o2", "Soy")};

  struct Case {
    const char* text;
    UnifiedDoc want;
  };
  // The unknown keys "changed" and "recipe" are passed over, the second with its array value, and
  // the spaces around the document in the second row are accepted.
  const Case cases[] = {
      {"{}", {}},
      {R"( {"catalog_revision":7} )", {.catalog_revision = 7}},
      {R"({"changed":true,"catalog_revision":3,"items":[]})", {.catalog_revision = 3}},
      {R"({"catalog_revision":-1,"items":[{"id":"A"}]})", {.catalog_revision = -1, .items = {{"A", {}}}}},
      // A group of only its id, and an option of only id and name, take every default.
      {R"({"items":[{"id":"A","modifier_groups":[{"group_id":"g","options":[{"id":"o","name":"n","recipe":[1]}]}]}]})",
       {.items = {{"A", {[] {
                     // The options are set after the helper has made the group, which takes a
                     // lambda inside the initialiser.
                     UnifiedGroup g = unified_group("g");
                     g.options = {unified_option("o", "n")};
                     return g;
                   }()}}}}},
      {R"({"items":[{"id":"B","modifier_groups":[{"group_id":"g1","name":"Milk","name_translations":{"ar":"حليب"},
          "selection_type":"Single","min":-2,"max":1,"is_required":true,"legacy_addon_type":"milk_type",
          "effect":"swaps","options":[{"id":"o1","name":"Oat","price":-50,"is_available":false,"is_default":true},
          {"id":"o2","name":"Soy"}]}]}]})",
       {.items = {{"B", {full}}}}},
      // null where it means none; name_translations null is held.
      {R"({"items":[{"id":"C","modifier_groups":[{"group_id":"g","max":null,"legacy_addon_type":null,
          "name_translations":null}]}]})",
       {.items = {{"C", {unified_group("g")}}}}},
      // The array forms, trailing values left out.
      {R"([5,[["D",[["g","G"]]]]])", {.catalog_revision = 5, .items = {{"D", {[] {
                                                                          // The array text is read by position: 5 is
                                                                          // catalog_revision, then comes the list of items,
                                                                          // where "D" is the id and its one group has group_id
                                                                          // "g" and name "G".
                                                                          UnifiedGroup g = unified_group("g");
                                                                          g.name = "G";
                                                                          return g;
                                                                        }()}}}}},
  };
  for (const Case& c : cases) {
    auto doc = parse_unified_catalog(c.text);
    // The assert ends the test before doc is dereferenced when a text does not parse, and prints
    // the parser's message.
    ASSERT_TRUE(doc) << c.text << ": " << doc.error().message;
    EXPECT_EQ(*doc, c.want) << c.text;
  }
}

// The numbers sit just outside their types: 9223372036854775808 is one above the largest i64,
// 2147483648 one above the largest i32 and -2147483649 one below the smallest. 1e1 equals ten but
// is refused for its exponent.
TEST(UnifiedCatalogTest, OneBadValueAnywhereMakesTheWholeDocumentUnreadable) {
  const char* cases[] = {
      R"({"items":null})",
      R"({"catalog_revision":null})",
      R"({"catalog_revision":1.5})",
      R"({"catalog_revision":"7"})",
      R"({"catalog_revision":1e1})",
      R"({"catalog_revision":9223372036854775808})",
      R"({"items":[{"modifier_groups":[]}]})",  // item without id
      R"({"items":[{"id":"A","modifier_groups":null}]})",
      R"({"items":[{"id":"A","modifier_groups":[{"name":"x"}]}]})",  // group without group_id
      R"({"items":[{"id":"A","modifier_groups":[{"group_id":"g","min":null}]}]})",
      R"({"items":[{"id":"A","modifier_groups":[{"group_id":"g","min":2147483648}]}]})",
      R"({"items":[{"id":"A","modifier_groups":[{"group_id":"g","max":-2147483649}]}]})",
      R"({"items":[{"id":"A","modifier_groups":[{"group_id":"g","name":null}]}]})",
      R"({"items":[{"id":"A","modifier_groups":[{"group_id":"g","options":[{"id":"o"}]}]}]})",  // option without name
      R"({"items":[{"id":"A","modifier_groups":[{"group_id":"g","options":[{"id":"o","name":"n","price":12.5}]}]}]})",
      R"({"items":[{"id":"A","modifier_groups":[{"group_id":"g","options":[{"id":"o","name":"n","price":"12"}]}]}]})",
      R"({"items":[{"id":"A","modifier_groups":[{"group_id":"g","options":[{"id":"o","name":"n","is_available":1}]}]}]})",
      R"({"items":[{"id":"A","modifier_groups":[{"group_id":"g","options":[{"id":"o","name":"n","is_available":"true"}]}]}]})",
      R"({"items":[{"id":"A","modifier_groups":[{"group_id":"g","group_id":"h"}]}]})",  // a key twice
      R"({"items":[{"id":"A","id":"A"}]})",
      R"({"items":[{"id":"A","modifier_groups":[{"group_id":"g","options":[{"id":"o","name":"n","is_default":false,"is_default":true}]}]}]})",
      R"({} x)",
      R"({"items":[]}{})",
      "",
  };
  for (const char* text : cases) EXPECT_FALSE(parse_unified_catalog(text)) << text;
}

TEST(UnifiedCatalogTest, TheFirstItemOfAnIdCounts) {
  // A lookup of "A" must pass over "a" and stop at the second item. Its single group tells it
  // apart from the third, which has the same id and no groups.
  const UnifiedDoc doc =
      parse_unified_catalog(R"({"items":[{"id":"a"},{"id":"A","modifier_groups":[{"group_id":"g1"}]},{"id":"A"}]})")
          .value();
  ASSERT_NE(find_unified_item(doc, "A"), nullptr);
  EXPECT_EQ(find_unified_item(doc, "A")->modifier_groups.size(), 1u);
  EXPECT_TRUE(find_unified_item(doc, "a")->modifier_groups.empty());  // ids match case and all
  EXPECT_EQ(find_unified_item(doc, "B"), nullptr);
}

class UnifiedCatalogStoreTest : public velto::test::MenuFixture {};

TEST_F(UnifiedCatalogStoreTest, AMissingUnreadableOrFailedEntryIsNoDocument) {
  EXPECT_EQ(load_unified_catalog(store()), std::nullopt);
  ASSERT_TRUE(store().kv_set(key::unified, R"({"catalog_revision":4})"));
  EXPECT_EQ(load_unified_catalog(store()), (UnifiedDoc{.catalog_revision = 4}));
  // 4.0 is a whole number in value, but it is written with a fraction, so the integer field
  // refuses it.
  ASSERT_TRUE(store().kv_set(key::unified, R"({"catalog_revision":4.0})"));
  EXPECT_EQ(load_unified_catalog(store()), std::nullopt);
  // This text reads as a document of defaults, so the nullopt expected below can come only from
  // the broken read.
  ASSERT_TRUE(store().kv_set(key::unified, "{}"));
  break_kv_reads();
  EXPECT_EQ(load_unified_catalog(store()), std::nullopt);
}

}  // namespace
}  // namespace velto::menu
