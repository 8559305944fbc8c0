#include "core/cart/clear_all_carts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "core/cart/add_item.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/held_orders.h"
#include "core/cart/cart_test_fixture.h"

namespace velto::cart {
namespace {

class ClearAllCartsTest : public test::CartFixture {
 protected:
  void fill_carts() {
    put("held:mirror", R"([{"id":"h1","branch_id":"b","status":"resumed","claimed_by_device":")" +
                           std::string(test::kDevice) + R"(","revision":1}])");
    ASSERT_TRUE(add_item_to_cart(env(), "", "latte", "Latte", 3000));
    ASSERT_TRUE(add_item_to_cart(env(), "12", "A", "Tea", 1500));
    ASSERT_TRUE(change_cart(lock, *store, [](const CartConn& db) {
      CartMeta meta;
      meta.draft_id = "h1";
      return store_cart_meta(db, "12", meta);
    }));
    for (const ResetValue& r : kResetValues) {
      if (r.entry != entry::lines && r.entry != entry::meta) put(cart_key(r.entry, "12"), "old");
    }
    put("cart:context", "legacy");
    put("cart:drafts", "[1]");
    put("cart:deal_notices", "[2]");
  }
};

TEST_F(ClearAllCartsTest, EveryContextIsResetAndItsHeldOrderGivenBack) {
  fill_carts();
  ASSERT_TRUE(clear_all_carts(env()));
  for (const char* table : {"", "12"}) {
    for (const ResetValue& r : kResetValues) EXPECT_EQ(entry(cart_key(r.entry, table)), r.value) << r.entry << table;
  }
  EXPECT_EQ(entry("cart:context_tables"), "[]");
  EXPECT_EQ(entry("cart:context"), std::nullopt);
  EXPECT_EQ(entry("cart:drafts"), "[1]");
  EXPECT_EQ(entry("cart:deal_notices"), "[2]");
  const auto held = load_held_mirror(*store).value();
  EXPECT_EQ(held.at(0).status, "held");
  EXPECT_EQ(held.at(0).revision, 2);
}

TEST_F(ClearAllCartsTest, AFailureLeavesEveryCartAsItWasAndTheLockFree) {
  fill_carts();
  expect_all_or_nothing([&] { return clear_all_carts(env()); });
  EXPECT_TRUE(lock.lock().owns_lock());
}

// Two tables filled at once from many threads: no addition and no table registration is lost.
TEST_F(ClearAllCartsTest, ConcurrentAdditionsToTwoTablesLoseNothing) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([this, i] { ASSERT_TRUE(add_item_to_cart(env(), i % 2 ? "7" : "8", "latte", "Latte", 1)); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(load_cart_lines(*store, "7").value().at(0).qty, 8);
  EXPECT_EQ(load_cart_lines(*store, "8").value().at(0).qty, 8);
  const auto tables = table_carts_with_lines(*store).value();
  EXPECT_THAT(tables, ::testing::UnorderedElementsAre("7", "8"));
}

}  // namespace
}  // namespace velto::cart
