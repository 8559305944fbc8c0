/*
 * Runs the expansion against a real store in a temporary folder, with a small catalog written
 * before each test. The `expand` helper parses the lines and deals and passes the fixture's one
 * `names`, so the first look-up in a test fixes the catalog for its later calls. Reading a changed
 * entry takes a new `MenuNamePrices`.
 */
#include "core/combos/order_line_picks.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "core/schema/migrate.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::combos {
namespace {

// Returns a copy, because the parsed value it comes from dies at the end of the statement.
json::Array array_of(std::string_view text) { return *json::parse(text).value().as_array(); }

class OrderLinePicksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "free" has no base price and counts as 0; the last two elements have an empty id or name and
    // must not become known items.
    ASSERT_TRUE(store->kv_set("catalog:menu_items", R"([
      {"id":"tea","name":"Tea","base_price":1500},
      {"id":"fries","name":"Fries","base_price":900},
      {"id":"meal","name":"Meal","base_price":5000},
      {"id":"free","name":"Free"},
      {"id":"","name":"No id"},
      {"id":"blank","name":""}
    ])"));
  }

  Result<std::optional<std::vector<ValuedRow>>> expand(std::string_view lines, std::string_view deals = "") {
    // Without deal text the function gets a null pointer, not an empty array.
    const json::Array deal_lines = deals.empty() ? json::Array{} : array_of(deals);
    return expand_order_line_picks(array_of(lines), deals.empty() ? nullptr : &deal_lines, names, *store);
  }

  // Declaration order matters: the store is opened from the clock and the folder, so both must
  // come before it, and they are destroyed after it.
  testing::ManualClock clock;
  testing::TempDir dir;
  std::shared_ptr<store::Store> store = schema::open_store(dir.file("velto.db"), clock).value();
  MenuNamePrices names;
};

TEST_F(OrderLinePicksTest, ComboPicksAndPlainLinesAreValued) {
  // Deal indexes count lines, not rows: index 2 is the fries line at 1000, which is the fourth
  // row. The fries pick has no quantity and counts 1, so two combos give 2; its amount is 2 *
  // (-4000 + 100) = -7800, raised to 0.
  const auto rows = expand(R"([
    {"menu_item_id":"meal","quantity":2,"combo":{"picks":[
      {"menu_item_id":"tea","quantity":1,"share":1500,"surcharge":200},
      {"menu_item_id":"fries","share":-4000,"surcharge":100}]}},
    {"menu_item_id":"tea","quantity":3},
    {"menu_item_id":"fries","quantity":2,"unit_price":1000},
    {"menu_item_id":"free","quantity":4,"unit_price":2.5},
    {"menu_item_id":"tea","quantity":0}
  ])",
                           R"([{"item_index":2,"units":1},{"item_index":2,"units":1},{"item_index":1,"units":"2"},
                               {"item_index":-1,"units":5},{"item_index":4,"units":3}])");
  ASSERT_TRUE(rows);
  ASSERT_TRUE(*rows);
  const std::vector<ValuedRow> want = {
      {"Tea", "tea", 2, 3400},   // 2 * (1500 + 1 * 200)
      {"Fries", "fries", 2, 0},  // a negative amount is 0
      {"Tea", "tea", 3, 4500},   // no unit price: the menu's base price; "2" units count 0
      {"Fries", "fries", 2, 0},  // both deal lines of index 2 add up: 2 units cut the whole 2000
      {"Free", "free", 4, 0},    // 2.5 is no integer: the base price, none given, 0
      {"Tea", "tea", 0, 0},      // quantity 0: no deal cut
  };
  EXPECT_EQ(**rows, want);
}

TEST_F(OrderLinePicksTest, AnUnknownOrMissingItemMakesTheWholeAnswerNone) {
  // In the first case the tea row is already valued when "gone" fails, and it is dropped too.
  // "blank" stands in the stored list but was left out for its empty name.
  for (const char* lines : {R"([{"menu_item_id":"tea","quantity":1},{"menu_item_id":"gone","quantity":1}])",
                            R"([{"quantity":1}])", R"([{"menu_item_id":"","quantity":1}])",
                            R"([{"menu_item_id":"blank","quantity":1}])",
                            R"([{"combo":{"picks":[{"menu_item_id":"tea"},{"menu_item_id":7}]}}])"}) {
    const auto rows = expand(lines);
    // None is an answer, not an error, so the outer result must hold a value.
    ASSERT_TRUE(rows) << lines;
    EXPECT_EQ(*rows, std::nullopt) << lines;
  }
  // "/combo/picks" that is not an array: the line is valued as a plain line.
  const auto plain = expand(R"([{"menu_item_id":"tea","quantity":1,"combo":{"picks":null}}])");
  ASSERT_TRUE(plain && *plain);
  EXPECT_EQ((**plain)[0].amount_minor, 1500);
}

TEST_F(OrderLinePicksTest, HugeFiguresAreHeldAtThe64BitLimitsAndNeverWrap) {
  // The first pick's amount is near 2^189, past even 128 bits. The second is (-2^63 + 3) * (2^63 -
  // 1), which fits 128 bits but not 64, so it is held at the minimum and then raised to 0. The
  // last line keeps its negative quantity in the row.
  const auto rows = expand(R"([
    {"menu_item_id":"meal","quantity":9223372036854775807,"combo":{"picks":[
      {"menu_item_id":"tea","quantity":9223372036854775807,"share":9223372036854775807,"surcharge":9223372036854775807},
      {"menu_item_id":"tea","quantity":3,"share":-9223372036854775808,"surcharge":1}]}},
    {"menu_item_id":"tea","quantity":9223372036854775807,"unit_price":4},
    {"menu_item_id":"tea","quantity":-9223372036854775807,"unit_price":9223372036854775807}
  ])");
  ASSERT_TRUE(rows && *rows);
  const std::vector<ValuedRow> want = {
      {"Tea", "tea", INT64_MAX, INT64_MAX},  // (2^63-1)^3 and more: held at the maximum
      {"Tea", "tea", INT64_MAX, 0},          // a hugely negative amount is 0
      {"Tea", "tea", INT64_MAX, INT64_MAX},
      {"Tea", "tea", -INT64_MAX, 0},
  };
  EXPECT_EQ(**rows, want);
}

TEST_F(OrderLinePicksTest, TheMenuIsReadOnceAndAnUnreadableEntryKnowsNothing) {
  // Fills the fixture's `names`, so the overwritten entry below goes unnoticed there.
  ASSERT_TRUE(expand(R"([{"menu_item_id":"tea"}])").value());
  ASSERT_TRUE(store->kv_set("catalog:menu_items", "not json"));
  EXPECT_TRUE(expand(R"([{"menu_item_id":"tea"}])").value());  // the kept look-up context
  MenuNamePrices fresh;
  // Text that does not parse gives no items rather than a failure.
  EXPECT_EQ(fresh.find(*store, "tea").value(), std::nullopt);
}

}  // namespace
}  // namespace velto::combos
