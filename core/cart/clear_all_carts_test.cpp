/*
 * Checks that clearing one cart or all of them resets the right entries, gives the held order back
 * and leaves everything alone when it fails. The first fixture works in process, cutting the clear
 * short through expect_all_or_nothing and filling carts from many threads. The second keeps a
 * store on disk, kills a child process around the commit and reopens the files to see what was
 * kept.
 */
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
#include "core/core_test_fixture.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"
#include "core/wiring/cart_wiring.h"
#include "testing/kill_child.h"
#include "testing/temp_dir.h"

namespace velto::cart {
namespace {

class ClearAllCartsTest : public test::CartFixture {
 protected:
  // Fills a walk-in cart and table 12, and puts held order h1 in the mirror as resumed and claimed
  // by this device at revision 1.
  void fill_carts() {
    put("held:mirror", R"([{"id":"h1","branch_id":"b","status":"resumed","claimed_by_device":")" +
                           std::string(test::kDevice) + R"(","revision":1}])");
    ASSERT_TRUE(add_item_to_cart(env(), "", "latte", "Latte", 3000));
    ASSERT_TRUE(add_item_to_cart(env(), "12", "A", "Tea", 1500));
    // The draft id ties table 12 to h1, so clearing that cart has an order to give back; the
    // walk-in cart is given none.
    ASSERT_TRUE(change_cart(lock, *store, [](const CartConn& db) {
      CartMeta meta;
      meta.draft_id = "h1";
      return store_cart_meta(db, "12", meta);
    }));
    // Puts a value in each remaining entry so that a missed reset shows. Lines and header are
    // skipped because they already hold the data the clear works on.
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
  // Giving the order back counts as a change of it: revision 1 as filled becomes 2.
  const auto held = load_held_mirror(*store).value();
  EXPECT_EQ(held.at(0).status, "held");
  EXPECT_EQ(held.at(0).revision, 2);
}

TEST_F(ClearAllCartsTest, AFailureLeavesEveryCartAsItWasAndTheLockFree) {
  fill_carts();
  expect_all_or_nothing([&] { return clear_all_carts(env()); });
  EXPECT_TRUE(lock.lock().owns_lock());
}

// One cart cleared: its held order goes back, every entry of it (kitchen notes too) is reset and
// the table stays listed; the walk-in cart beside it keeps all it had.
TEST_F(ClearAllCartsTest, ClearingOneCartResetsItAloneAndGivesItsHeldOrderBack) {
  fill_carts();
  // Read before the clear, so the walk-in entry can be compared as exact stored text.
  const auto walk_in_lines = entry("cart:lines");
  ASSERT_TRUE(clear_cart(env(), "12"));
  for (const ResetValue& r : kResetValues) EXPECT_EQ(entry(cart_key(r.entry, "12")), r.value) << r.entry;
  EXPECT_EQ(entry("cart:context_tables"), R"(["12"])");
  EXPECT_EQ(entry("cart:lines"), walk_in_lines);
  const auto held = load_held_mirror(*store).value();
  EXPECT_EQ(held.at(0).status, "held");
  EXPECT_EQ(held.at(0).claimed_by_device, std::nullopt);
  EXPECT_EQ(held.at(0).revision, 2);

  // The mirror: the walk-in cart cleared leaves the table's (now empty) cart and the list alone.
  ASSERT_TRUE(add_item_to_cart(env(), "12", "A", "Tea", 1500));
  // Table 12 holds a line again at this point, so its entry differs from the "[]" a reset writes
  // and a stray reset would show.
  const auto table_lines = entry("cart:lines@table:12");
  ASSERT_TRUE(clear_cart(env(), ""));
  EXPECT_EQ(entry("cart:lines"), "[]");
  EXPECT_EQ(entry("cart:lines@table:12"), table_lines);
}

TEST_F(ClearAllCartsTest, AFailedClearOfOneCartLeavesItAsItWas) {
  fill_carts();
  expect_all_or_nothing([&] { return clear_cart(env(), "12"); });
  EXPECT_TRUE(lock.lock().owns_lock());
}

// Two tables filled at once from many threads: no addition and no table registration is lost.
TEST_F(ClearAllCartsTest, ConcurrentAdditionsToTwoTablesLoseNothing) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    // Odd i goes to table 7 and even i to table 8, so each gets 8 of the 16 additions. Adding the
    // same item again raises its line's quantity, hence qty 8 below; a lost update would leave
    // less.
    threads.emplace_back([this, i] { ASSERT_TRUE(add_item_to_cart(env(), i % 2 ? "7" : "8", "latte", "Latte", 1)); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(load_cart_lines(*store, "7").value().at(0).qty, 8);
  EXPECT_EQ(load_cart_lines(*store, "8").value().at(0).qty, 8);
  const auto tables = table_carts_with_lines(*store).value();
  // Compared without order, since either table's thread may register first.
  EXPECT_THAT(tables, ::testing::UnorderedElementsAre("7", "8"));
}

// A cart cleared by a process that is killed: killed at the commit, the cart, its kitchen notes
// and its held order are all as they were; killed after it, all of it is cleared and the held
// order is back. Real store files, forked children killed with SIGKILL.

class ClearCartKillTest : public ::testing::Test {
 protected:
  // Declaration order matters: the sleeper is built on the clock, and the directory, declared
  // first, is destroyed last.
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core;

  // The destructor body runs before the members go, so the core is released while its clock,
  // sleeper and directory still exist.
  ~ClearCartKillTest() override { velto::test::release_core(core); }

  void open_core() {
    core = velto::test::make_test_core(clock, sleeper, {.db_path = dir.file("cart.db")}).value();
    // Paused so that scheduled work does not run beside the test and change the entries it
    // compares.
    core->scheduler().set_paused(true);
  }
  // Stores table T2 with two lattes, a kitchen note and a header naming h1, which is claimed by
  // this core's own device id.
  void fill() {
    const std::string device = cart_env(*core).device_id();
    const std::vector<store::KvPair> entries{
        {"held:mirror", R"([{"id":"h1","branch_id":"b","status":"resumed","claimed_by_device":")" + device +
                            R"(","revision":1}])"},
        {"cart:lines@table:T2",
         R"([{"item_id":"latte","name":"Latte","unit_price_minor":3000,"qty":2}])"},
        {"cart:meta@table:T2", R"({"draft_id":"h1"})"},
        {"cart:kitchen_note@table:T2", "no onions"},
        {"cart:context_tables", R"(["T2"])"},
    };
    ASSERT_TRUE(core->store().kv_set_batch(entries));
  }
  // Reads both prefixes, because a clear writes the cart's entries and the held mirror together.
  std::vector<store::KvPair> entries() {
    auto all = core->store().kv_scan_prefix("cart:").value();
    auto held = core->store().kv_scan_prefix("held:").value();
    all.insert(all.end(), held.begin(), held.end());
    return all;
  }
  // With `inside` true the child dies at the commit, otherwise after it. The parent releases its
  // core first and opens a new one afterwards, so later reads show what reached the files.
  void clear_in_child(bool inside) {
    velto::test::release_core(core);
    ASSERT_TRUE(velto::test::run_child_and_kill(
        [&] {
          open_core();
          return core->store().store_lock().conn().raw();
        },
        "", inside, [&] { return clear_cart(cart_env(*core), "T2").has_value(); }));
    open_core();
  }
};

TEST_F(ClearCartKillTest, AKilledClearLeavesAllOfItOrNone) {
  open_core();
  fill();
  const auto before = entries();
  clear_in_child(true);
  EXPECT_EQ(entries(), before);

  // No refill is needed: the killed clear left the filled cart in place, so this run starts from
  // the same entries.
  clear_in_child(false);
  EXPECT_EQ(core->store().kv_get("cart:lines@table:T2").value(), "[]");
  EXPECT_EQ(core->store().kv_get("cart:kitchen_note@table:T2").value(), "");
  EXPECT_EQ(core->store().kv_get("cart:meta@table:T2").value(), "{}");
  EXPECT_EQ(core->store().kv_get("cart:context_tables").value(), R"(["T2"])");
  const std::string held = core->store().kv_get("held:mirror").value().value_or("");
  EXPECT_NE(held.find(R"("status":"held")"), std::string::npos) << held;
}

}  // namespace
}  // namespace velto::cart
