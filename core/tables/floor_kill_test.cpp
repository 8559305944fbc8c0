// A floor command killed with the process, inside its transaction or just after its commit, and
// failed by the store at each step: the cache edit and its queued command are there together or
// not at all, and after a restart each committed command is re-applied once, at its own time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cart/cart_lock.h"
#include "core/tables/floor_commands.h"
#include "core/tables/table_swap.h"
#include "core/tables/tables_test_fixture.h"
#include "core/tables/transfers.h"
#include "testing/kill_child.h"

namespace velto::tables {
namespace {

// The swap's commit alone, as the other acts answer.
Result<void> committed(Result<CommittedSwap> swap) {
  if (!swap) return fail(std::move(swap.error()));
  return {};
}

using test::held;
using test::table;

// A round taken at A and not yet sent (the swap moves it along with its party).
constexpr std::string_view kRoundAtA = R"([{"item_id":"i1","name":"Espresso","unit_price_minor":4500,"qty":1}])";

class FloorKill : public test::TablesFixture {
 protected:
  FloorActor actor = test::test_actor();
  cart::CartLock carts;

  void seed_floor() {
    TableWire b = table("B");
    seed_tables({table("A", "seated"), b});
    seed_held({held("H1", "held", "A")});
    ASSERT_TRUE(store->kv_set("cart:lines@table:A", kRoundAtA));
    ASSERT_TRUE(store->kv_set("cart:lines@table:B", "[]"));
    TransferWire x;
    x.id = "X";
    x.branch_id = "b1";
    x.occupant_kind = "held_order";
    x.occupant_id = "H1";
    x.target_table_id = "B";
    x.status = "waiting";
    ASSERT_TRUE(store->kv_set("transfers:mirror", json::to_json(std::vector<TransferWire>{x})));
  }

  // Runs `op` in a child process on its own store and kills it: inside the transaction, once the
  // outbox row is written and the commit begins (`inside`), or after the call returned.
  void run_and_kill(const std::function<Result<void>(store::Store&)>& op, bool inside) {
    store.reset();
    std::shared_ptr<store::Store> own;
    ASSERT_TRUE(velto::test::run_child_and_kill(
        [&]() -> sqlite3* {
          auto opened = schema::open_store(path, clock);
          if (!opened) return nullptr;
          own = *opened;
          return own->store_lock().conn().raw();
        },
        "outbox", inside, [&] { return op(*own).has_value(); }));
    store = schema::open_store(path, clock).value();
  }
};

TEST_F(FloorKill, ASeatKilledInsideLeavesNothingAndOneCommittedIsReappliedAtItsOwnTime) {
  seed_floor();
  const std::string before = kv("floor:tables");
  auto seat = [&](store::Store& s) { return seat_table(s, actor, "B", 3); };
  run_and_kill(seat, true);
  EXPECT_EQ(kv("floor:tables"), before);
  EXPECT_TRUE(outbox().empty());

  run_and_kill(seat, false);
  ASSERT_EQ(outbox().size(), 1u);
  EXPECT_EQ(tables()[1].status, "seated");
  // After the restart a refresh brings the server's floor, which has not heard of the seat yet.
  ASSERT_TRUE(rewrite_floor_caches(*store, "[]", R"([{"id":"A","label":"A"},{"id":"B","label":"B"}])",
                                   "2026-03-01T15:00:00Z"));
  EXPECT_EQ(tables()[1].status, "seated");
  EXPECT_EQ(tables()[1].seated_at, actor.now);
  EXPECT_EQ(outbox().size(), 1u);
}

TEST_F(FloorKill, AFulfilmentAndASwapAreAllOrNothingWhenKilled) {
  const std::vector<std::pair<std::string, std::function<Result<void>(store::Store&)>>> ops = {
      {"fulfil", [&](store::Store& s) { return fulfill_transfer(s, actor, "X", "B"); }},
      {"swap", [&](store::Store& s) { return committed(swap_floor_tables(carts, s, actor, "b1", "A", "B", SwapNeighbours{})); }}};
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(store->kv_set("floor:tables", "[]"));
    seed_floor();
    ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
      auto r = locked.conn().execute("DELETE FROM outbox");
      if (!r) return fail(VeltoError::internal(r.error().message));
      return {};
    }));
    const std::string floor = kv("floor:tables");
    const std::string held_text = kv("held:mirror");
    const std::string mirror = kv("transfers:mirror");
    run_and_kill(op, true);
    EXPECT_EQ(kv("floor:tables"), floor);
    EXPECT_EQ(kv("held:mirror"), held_text);
    EXPECT_EQ(kv("transfers:mirror"), mirror);
    EXPECT_EQ(kv("cart:lines@table:A"), kRoundAtA);
    EXPECT_TRUE(outbox().empty());

    run_and_kill(op, false);
    EXPECT_EQ(held_list()[0].table_id, "B");
    EXPECT_EQ(tables()[1].status, "seated");
    EXPECT_EQ(kv(name == "swap" ? "cart:lines@table:B" : "cart:lines@table:A"), kRoundAtA);
    EXPECT_FALSE(outbox().empty());
  }
}

TEST_F(FloorKill, AFulfilmentAndASwapAreAllOrNothingAtEveryStoreFault) {
  const std::vector<std::pair<std::string, std::function<Result<void>()>>> ops = {
      {"fulfil", [&] { return fulfill_transfer(*store, actor, "X", "B"); }},
      {"swap", [&] { return committed(swap_floor_tables(carts, *store, actor, "b1", "A", "B", SwapNeighbours{})); }}};
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(store->kv_set("floor:tables", "[]"));
    seed_floor();
    ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
      auto r = locked.conn().execute("DELETE FROM outbox");
      if (!r) return fail(VeltoError::internal(r.error().message));
      return {};
    }));
    const std::string floor = kv("floor:tables");
    const std::string held_text = kv("held:mirror");
    at_every_fault(op, [&] {
      EXPECT_EQ(kv("floor:tables"), floor);
      EXPECT_EQ(kv("held:mirror"), held_text);
      EXPECT_EQ(kv("cart:lines@table:A"), kRoundAtA);
      EXPECT_TRUE(outbox().empty());
    });
    EXPECT_EQ(held_list()[0].table_id, "B");
    EXPECT_EQ(kv(name == "swap" ? "cart:lines@table:B" : "cart:lines@table:A"), kRoundAtA);
  }
}

}  // namespace
}  // namespace velto::tables
