#include "core/metrics/order_item_entries.h"

#include <gtest/gtest.h>

#include "core/ledger/ledger_test_fixture.h"

namespace velto::metrics {
namespace {

using ledger::test::j;

class OrderItemEntriesTest : public ledger::test::LedgerFixture {
 protected:
  std::vector<std::string> calls;  // which source answered, with what
  // Sources that say who asked: a queued sale gives one entry named after its first line's id.
  ItemSources sources{
      [this](sqlite::Connection&, const json::Value& items, const json::Value& redemptions,
             ItemLookupCache& cache) -> Result<ItemEntries> {
        calls.push_back("picks " + json::to_string(items) + " " + json::to_string(redemptions));
        cache["seen"] = "yes";
        return ItemEntries{{{"from picks", std::nullopt, 1, 10}}};
      },
      [this](sqlite::Connection&, std::string_view okey, ItemLookupCache& cache) -> Result<ItemEntries> {
        calls.push_back("ticket " + std::string(okey) + (cache.contains("seen") ? " after picks" : ""));
        return ItemEntries{{{"from ticket", std::nullopt, 2, 20}}};
      },
  };

  Result<ItemEntries> entries(std::string_view okey, std::string_view order_json) {
    ItemLookupCache cache;
    auto locked = store->store_lock();
    return order_item_entries(locked.conn(), okey, j(order_json), cache, sources);
  }
};

TEST_F(OrderItemEntriesTest, TheOrdersOwnItemsComeFirst) {
  auto got = entries("o1", R"({"items":[
      {"item_name":"Tea","menu_item_id":"m1","quantity":2,"line_total":300},
      {"menu_item_id":"","quantity":2.0,"line_total":-5},
      {"item_name":7,"quantity":-3,"line_total":18446744073709551615}]})");
  ASSERT_TRUE(got);
  const std::vector<ItemFigure> want = {{"Tea", "m1", 2, 300}, {"", std::nullopt, 0, -5}, {"", std::nullopt, -3, 0}};
  EXPECT_EQ(*got, want);
  EXPECT_TRUE(calls.empty());
}

TEST_F(OrderItemEntriesTest, QueuedCommandsGiveTheItemsOfAnOrderWithout) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> queued;  // (op_type, payload) for entity "o1"
    std::optional<std::string> want_item;
    std::vector<std::string> want_calls;
  };
  const Case cases[] = {
      {"nothing queued", {}, std::nullopt, {}},
      {"a sale", {{"create_order", R"({"request":{"items":[{"q":1}],"loyalty_redemptions":[{"u":1}]}})"}},
       "from picks", {R"(picks [{"q":1}] [{"u":1}])"}},
      {"a sale without lines, then a settled bill",
       {{"create_order", R"({"request":{"items":[]}})"}, {"void_order", "{}"}, {"settle_open_ticket", "{}"}},
       "from ticket", {"ticket o1"}},
      {"a settled bill ends the search", {{"settle_open_ticket", "x"}, {"create_order", R"({"request":{"items":[1]}})"}},
       "from ticket", {"ticket o1"}},
      {"a mirrored sale", {{"lan_mirror", R"({"op":"create_order","request":{"items":[2]}})"}}, "from picks",
       {"picks [2] null"}},
      {"mirrors without an op are passed over",
       {{"lan_mirror", R"({"op":""})"}, {"lan_mirror", "not json"}, {"lan_mirror", R"({"op":5})"}}, std::nullopt, {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    exec("DELETE FROM outbox");
    calls.clear();
    for (const auto& [op, payload] : c.queued) queue("c" + std::to_string(++n), op, "order", "o1", payload);
    queue("c" + std::to_string(++n), "create_order", "order", "o2", R"({"request":{"items":[9]}})");  // another order
    auto got = entries("o1", R"({"items":[]})");
    ASSERT_TRUE(got) << c.name;
    if (c.want_item) {
      ASSERT_TRUE(*got) << c.name;
      EXPECT_EQ((**got).at(0).name, *c.want_item) << c.name;
    } else {
      EXPECT_FALSE(*got) << c.name;
    }
    EXPECT_EQ(calls, c.want_calls) << c.name;
  }
}

TEST_F(OrderItemEntriesTest, SmallSourcesNameNothingAndStoreFailuresAreInternal) {
  queue("c1", "create_order", "order", "o1", R"({"request":{"items":[{"menu_item_id":"m1","quantity":1}]}})");
  ItemLookupCache cache;
  {
    auto locked = store->store_lock();
    auto got = order_item_entries(locked.conn(), "o1", json::Value(), cache, small_item_sources());
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
  }
  exec("DROP TABLE outbox");
  auto got = entries("o1", "null");
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().detail.starts_with("db: ")) << got.error().detail;
}

}  // namespace
}  // namespace velto::metrics
