/*
 * Checks how stored deals are read, first element by element through deal_of and then as a whole
 * list through a store. The element tests cover defaults, refusals and the choice of name; the
 * store test shows that bad elements drop out singly and that a bad entry or a failed read gives
 * an empty list.
 */
#include "core/menu/deal_definitions.h"

#include <gtest/gtest.h>

#include "core/menu/menu_test_fixture.h"
#include "core/store/store.h"

namespace velto::menu {
namespace {

// The text must be valid JSON, since only the reading of the parsed element is under test.
std::optional<rules::DealView> deal_of(std::string_view text, std::string_view locale = "en") {
  return read_deal_view(json::parse(text).value(), locale);
}

TEST(DealDefinitionsTest, AnElementOfTheThreeRequiredKeysTakesEveryDefault) {
  // Comparing with a DealView that sets just these three fields shows that the others keep their
  // defaults.
  EXPECT_EQ(deal_of(R"({"id":"d","kind":"buy_get","qty":2})"),
            (rules::DealView{.id = "d", .kind = "buy_get", .qty = 2}));
  const auto full = deal_of(R"({"id":"d","name":"Two for one","kind":"n_for_price","qty":2,"price":500,"get_qty":null,
    "get_percent":10,"max_per_order":1,"sort":-3,"is_active":false,"pool":[{"menu_item_id":"a"}],
    "reward_pool":[{"category_id":"c","size_label":null}],"windows":[{"weekdays":1}],"deleted_at":null,"extra":[1]})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->price, 500);
  EXPECT_EQ(full->get_qty, std::nullopt);
  EXPECT_EQ(full->sort, -3);
  EXPECT_FALSE(full->is_active);  // listed, inactive
  EXPECT_EQ(full->pool, (std::vector<rules::PoolEntry>{{.menu_item_id = "a"}}));
  // The stored size_label was null, which must equal an entry that never sets it.
  EXPECT_EQ(full->reward_pool, (std::vector<rules::PoolEntry>{{.category_id = "c"}}));
  EXPECT_EQ(full->windows.size(), 1u);
  EXPECT_TRUE(deal_of(R"({"id":"d","kind":"bogus","qty":0})"));  // any kind reads
}

TEST(DealDefinitionsTest, ElementsThatAreSkipped) {
  // The first three texts each lack one required key. 2.0 and 1e2 are whole numbers but not
  // written as integers, and 9223372036854775808 is one more than a signed 64-bit integer can
  // hold. For deleted_at, even false, 0 and an empty text count as deleted.
  const char* skipped[] = {
      R"({"kind":"buy_get","qty":2})",
      R"({"id":"d","qty":2})",
      R"({"id":"d","kind":"buy_get"})",
      R"({"id":"d","kind":"buy_get","qty":2.0})",
      R"({"id":"d","kind":"buy_get","qty":"2"})",
      R"({"id":"d","kind":"buy_get","qty":9223372036854775808})",
      R"({"id":"d","kind":"buy_get","qty":2,"price":1e2})",
      R"({"id":"d","kind":"buy_get","qty":2,"name":null})",
      R"({"id":"d","kind":"buy_get","qty":2,"sort":null})",
      R"({"id":"d","kind":"buy_get","qty":2,"is_active":null})",
      R"({"id":"d","kind":"buy_get","qty":2,"is_active":1})",
      R"({"id":"d","kind":"buy_get","qty":2,"windows":null})",
      R"({"id":"d","kind":"buy_get","qty":2,"windows":{}})",
      R"({"id":"d","kind":"buy_get","qty":2,"pool":null})",
      R"({"id":"d","kind":"buy_get","qty":2,"reward_pool":[{"menu_item_id":3}]})",
      R"({"id":"d","kind":"buy_get","qty":2,"windows":[{"starts_at":5}]})",
      R"({"id":"d","kind":"buy_get","qty":2,"deleted_at":"2024-01-01T00:00:00Z"})",
      R"({"id":"d","kind":"buy_get","qty":2,"deleted_at":false})",
      R"({"id":"d","kind":"buy_get","qty":2,"deleted_at":0})",
      R"({"id":"d","kind":"buy_get","qty":2,"deleted_at":""})",
      R"({"id":7,"kind":"buy_get","qty":2})",
      R"("d")",
      R"(3)",
  };
  for (const char* text : skipped) EXPECT_EQ(deal_of(text), std::nullopt) << text;
}

TEST(DealDefinitionsTest, NamesInTheDisplayLanguage) {
  const char* only_arabic = R"({"id":"d","name":"Deal","kind":"buy_get","qty":2,"name_translations":{"ar":"عرض"}})";
  const char* empty_french =
      R"({"id":"d","name":"Deal","kind":"buy_get","qty":2,"name_translations":{"fr":"","en":"Offer"}})";
  const char* not_an_object = R"({"id":"d","name":"Deal","kind":"buy_get","qty":2,"name_translations":["x"]})";
  // The region in ar_EG falls back to ar. French finds neither fr nor en in the first text and
  // takes the stored name, while the empty fr in the second passes on to en. Translations that are
  // not an object count as none, and the last deal has no stored name at all.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {only_arabic, "ar_EG", "عرض"},
      {only_arabic, "fr", "Deal"},
      {empty_french, "fr_FR", "Offer"},
      {not_an_object, "en", "Deal"},
      {R"({"id":"d","kind":"k","qty":1,"name_translations":{"en":"E"}})", "ar", "E"},
  };
  // Each case text must read as a deal, because the name is taken straight from the result.
  for (const auto& [text, locale, want] : cases) EXPECT_EQ(deal_of(text, locale)->name, want) << text << " " << locale;
}

class DealDefinitionsStoreTest : public velto::test::MenuFixture {};

TEST_F(DealDefinitionsStoreTest, TheEntryNeverFails) {
  EXPECT_TRUE(load_deal_definitions(store(), "en").empty());
  // A valid empty list, a wrong JSON kind and two texts that do not parse must all look the same
  // to the caller.
  for (const char* text : {"[]", "{}", "not json", "[1,"}) {
    ASSERT_TRUE(store().kv_set(key::deals, text));
    EXPECT_TRUE(load_deal_definitions(store(), "en").empty()) << text;
  }
  ASSERT_TRUE(store().kv_set(key::deals, R"([{"id":"a","kind":"buy_get","qty":2},{"id":"b","qty":2},"x",
    {"id":"a","kind":"n_for_price","qty":3,"is_active":false}])"));
  const auto got = load_deal_definitions(store(), "en");
  // The b element lacks its kind and "x" is not an object, so two of the four remain.
  ASSERT_EQ(got.size(), 2u);  // the same id twice, in stored order
  EXPECT_EQ(got[0].kind, "buy_get");
  EXPECT_EQ(got[1].kind, "n_for_price");
  // A good list is still stored at this point, so the empty result can only come from the failed
  // read.
  break_kv_reads();
  EXPECT_TRUE(load_deal_definitions(store(), "en").empty());
}

}  // namespace
}  // namespace velto::menu
