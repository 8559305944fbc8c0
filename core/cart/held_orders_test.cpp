/*
 * Checks claiming, releasing, table lookup and revision counting of held orders. The claim and
 * release tests share one path: seed_held fills the list, the call runs inside in_tx on a
 * connection from cart_conn, and the stored list or its raw kv text is then compared with what the
 * case expects. The lookup and revision tests work on values in memory and store nothing.
 */
#include "core/cart/held_orders.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/tables/tables_test_fixture.h"

namespace velto::cart {
namespace {


class HeldOrders : public tables::test::TablesFixture {};

TEST_F(HeldOrders, ClaimTakesAHeldOrOwnResumedOrderAndRefusesTheRest) {
  struct Case {
    std::string name;
    HeldWire entry;
    std::string outcome;  // "ok" or the refusal's detail
  };
  const std::vector<Case> cases = {
      {"held", tables::test::held("h1", "held"), "ok"},
      {"resumed here", tables::test::held("h1", "resumed", std::nullopt, "dev-a"), "ok"},
      {"resumed elsewhere", tables::test::held("h1", "resumed", std::nullopt, "dev-b"), "held order is being edited on another till"},
      {"resumed by nobody", tables::test::held("h1", "resumed"), "held order is being edited on another till"},
      {"discarded", tables::test::held("h1", "discarded"), "held order is already discarded"},
      {"completed", tables::test::held("h1", "completed"), "held order is already completed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeldWire entry = c.entry;
    // A cart that is not null gives the check of the answer its meaning: a claim that answered an
    // empty value would fail.
    entry.cart = json::Object::from_members({{"note", json::Value("window")}});
    // The unrelated h0 in front shows that the entry is found by its id, not its position, and
    // that a neighbour stays unchanged.
    seed_held({tables::test::held("h0", "held"), entry});
    const std::string before = kv("held:mirror");
    auto r = in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
      return claim_held_order(cart_conn(locked), "h1", "dev-a", "2026-03-01T12:00:00Z");
    });
    if (c.outcome == "ok") {
      ASSERT_TRUE(r) << r.error().display();
      EXPECT_EQ(*r, entry.cart);
      HeldWire want = entry;
      want.status = "resumed";
      want.claimed_by_device = "dev-a";
      // One change adds 1, so 2 means the seeded entry stands at revision 1. The case resumed here
      // expects 2 as well: claiming one's own order again counts as a change.
      want.revision = 2;
      want.updated_at = "2026-03-01T12:00:00Z";
      EXPECT_EQ(held_list(), (std::vector<HeldWire>{tables::test::held("h0", "held"), want}));
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), VeltoError::validation("draft", c.outcome));
      EXPECT_EQ(kv("held:mirror"), before);
    }
  }
  auto missing = in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
    return claim_held_order(cart_conn(locked), "nope", "dev-a", "t");
  });
  EXPECT_EQ(missing.error(), VeltoError::validation("draft", "held order not found"));
}

TEST_F(HeldOrders, ReleaseGivesBackOnlyThisDevicesClaim) {
  struct Case {
    std::string name;
    HeldWire entry;
    bool released;
  };
  const std::vector<Case> cases = {
      {"resumed here", tables::test::held("h1", "resumed", "T1", "dev-a"), true},
      {"resumed elsewhere", tables::test::held("h1", "resumed", "T1", "dev-b"), false},
      {"held", tables::test::held("h1", "held"), false},
      {"completed", tables::test::held("h1", "completed"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seed_held({c.entry});
    auto r = in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
      return release_held_order(cart_conn(locked), "h1", "dev-a", "2026-03-01T12:00:00Z");
    });
    ASSERT_TRUE(r);
    // Starting from the seeded entry makes the unreleased cases demand that nothing moved,
    // revision and stamp included, although the call itself succeeds.
    HeldWire want = c.entry;
    if (c.released) {
      want.status = "held";
      want.claimed_by_device.reset();
      want.revision = 2;
      want.updated_at = "2026-03-01T12:00:00Z";
    }
    EXPECT_EQ(held_list(), std::vector<HeldWire>{want});
  }
}

TEST_F(HeldOrders, TableLookupSkipsClosedOrdersAndTheExcludedOne) {
  // a comes first on T1 but is discarded, so b is found; with b excluded the search goes on to c,
  // which counts although it is resumed. T2 has just a completed order, so the answer there is
  // null.
  const std::vector<HeldWire> list = {tables::test::held("a", "discarded", "T1"), tables::test::held("b", "held", "T1"),
                                      tables::test::held("c", "resumed", "T1"), tables::test::held("d", "completed", "T2")};
  EXPECT_EQ(held_order_for_table(list, "T1", std::nullopt)->id, "b");
  EXPECT_EQ(held_order_for_table(list, "T1", "b")->id, "c");
  EXPECT_EQ(held_order_for_table(list, "T2", std::nullopt), nullptr);
}

TEST_F(HeldOrders, RevisionStopsAtTheLargestValue) {
  HeldWire h = tables::test::held("h", "held");
  // Adding 1 here would overflow a signed integer, which C++ leaves undefined. The revision stays
  // where it is, while the stamp still changes.
  h.revision = std::numeric_limits<std::int64_t>::max();
  mark_held_changed(h, "now");
  EXPECT_EQ(h.revision, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(h.updated_at, "now");
}

}  // namespace
}  // namespace velto::cart
