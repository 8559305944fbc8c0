/*
 * Exercises the held-order table calls against a real store: moving an order between tables,
 * closing, renaming, and completing it when its cart is fired or charged. Tests seed the cached
 * floor, the held orders and sometimes the table transfers, run a call inside a transaction
 * through in_tx, then read back the rows and the queued outbox commands. Refusals and no-ops are
 * checked by comparing the raw stored text before and after, so even a rewrite that only bumped a
 * revision would fail. The second fixture builds on the first and adds cart headers, which tie a
 * cart to its held order.
 */
#include "core/tables/held_order_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/cart/cart_meta.h"
#include "core/tables/tables_test_fixture.h"
#include "core/tables/transfer_wire.h"

namespace velto::tables {
namespace {

using cart::HeldWire;
using test::held;
using test::table;
using test::test_actor;

// Expected in updated_at and seated_at after a write. The fired-order tests hand over only
// test_actor() and still expect this stamp, so the actor's time has to agree with it.
constexpr std::string_view kNow = "2026-03-01T12:00:00Z";

// A waiting transfer of a held order, aimed at one table or, with no table given, at a section.
TransferWire transfer(std::string id, std::string occupant, std::optional<std::string> to_table,
                      std::optional<std::string> to_section = std::nullopt) {
  TransferWire t;
  t.id = std::move(id);
  t.branch_id = "b1";
  t.occupant_kind = "held_order";
  t.occupant_id = std::move(occupant);
  t.target_table_id = std::move(to_table);
  t.target_section_id = std::move(to_section);
  t.status = "waiting";
  return t;
}

// Wraps the calls under test in a transaction each, so a test body reads as a list of calls and
// expected results.
class HeldOrderTable : public test::TablesFixture {
 protected:
  // No table id means taking the order off its table.
  Result<HeldWire> set_table(std::string_view id, std::optional<std::string> table_id) {
    return in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
      return set_held_order_table(locked, id, table_id, kNow);
    });
  }
  // The device defaults to dev-a, the till most cases act for; passing none stands for a caller
  // that has no device to match against a claim.
  Result<std::optional<std::string>> close(std::string_view id, std::string_view status,
                                           std::optional<std::string> device = "dev-a") {
    return in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
      return close_held_order(locked, id, status, device, kNow);
    });
  }
  // The three raw entries a table change may touch, joined for an exact comparison. The outbox is
  // not part of it, so tests that care about queued commands check that separately.
  std::string state() { return kv("held:mirror") + kv("floor:tables") + kv("transfers:mirror"); }
};

// A refused move must leave the stored text as it was, and the cases also fix the order of the
// checks. The first one has both an unknown order and an unknown table and expects the table
// error, so the table is checked before the order.
TEST_F(HeldOrderTable, RefusalsComeBeforeAnyWrite) {
  // With an empty name there is nothing to quote, so the refusal falls back to "another order"
  // instead of naming the bill.
  HeldWire nameless = held("h9", "held", "T3");
  nameless.name = "";
  // T2 and T3 are not seated on the floor, so only the held orders naming them can make them
  // taken. T4 is named by a discarded order, which does not hold it.
  seed_tables({table("T1", "seated"), table("T2"), table("T3"), table("T4"), table("T5", "seated")});
  seed_held({held("h1", "held", "T1"), held("h2", "resumed", "T2"), nameless, held("h4", "discarded", "T4"),
             held("h5", "completed")});
  struct Case {
    std::string name;
    std::string id;
    std::optional<std::string> table;
    VeltoError error;
  };
  // An order's own table is not reported as taken by that order, but its seated status still
  // refuses the move. The last two cases use T4 because it passes the table checks, which lets the
  // call get as far as looking at the order.
  const std::vector<Case> cases = {
      {"table not cached", "nope", "T9", VeltoError::validation("table_id", "table is not in this branch")},
      {"another order on it", "h1", "T2", VeltoError::validation("table_id", "table is taken by Bill h2")},
      {"a nameless order on it", "h1", "T3", VeltoError::validation("table_id", "table is taken by another order")},
      {"its own seated table", "h1", "T1", VeltoError::validation("table_id", "table is taken")},
      {"a seated table", "h1", "T5", VeltoError::validation("table_id", "table is taken")},
      {"unknown order, free table", "nope", "T4", VeltoError::validation("draft", "held order not found")},
      {"a completed order", "h5", "T4", VeltoError::validation("draft", "held order is already completed")},
  };
  // Taken once, outside the loop: as no case may write, every case can be held to the same text.
  const std::string before = state();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = set_table(c.id, c.table);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(state(), before);
  }
}

// One move touches three stored lists: the order itself, the floor tables on both ends, and the
// transfers that were waiting for such a place.
TEST_F(HeldOrderTable, MovingAnOrderFreesItsTableSeatsTheNewOneAndFulfilsItsTransfers) {
  TableWire t2 = table("T2");
  // Puts T2 in the section that transfer x2 waits for, so that moving to T2 also satisfies a wish
  // for the section.
  t2.section_id = "s1";
  seed_tables({table("T1", "seated"), t2});
  seed_held({held("h1", "held", "T1")});
  // x1 asks for T2 itself and x2 for its section, so both are fulfilled. x3 wants T7 and x4
  // belongs to order h2, so both must stay waiting even though x4 names the table just filled.
  ASSERT_TRUE(store->kv_set("transfers:mirror",
                            json::to_json(std::vector<TransferWire>{transfer("x1", "h1", "T2"),
                                                                    transfer("x2", "h1", std::nullopt, "s1"),
                                                                    transfer("x3", "h1", "T7"),
                                                                    transfer("x4", "h2", "T2")})));
  auto r = set_table("h1", "T2");
  ASSERT_TRUE(r) << r.error().display();
  // The whole row is compared, so a change to a field not set here fails too. The label is stored
  // beside the table id and has to follow it; the revision goes up by one per move, to 2 here and
  // to 3 when the order leaves the table below.
  HeldWire want = held("h1", "held", "T2");
  want.table_label = "Table T2";
  want.revision = 2;
  want.updated_at = kNow;
  EXPECT_EQ(*r, want);
  EXPECT_EQ(held_list(), std::vector<HeldWire>{want});
  auto floor = tables();
  // The table left behind loses its seated time as well as its status, while the new one is
  // stamped with the time of the move.
  EXPECT_EQ(floor[0].status, "free");
  EXPECT_EQ(floor[0].seated_at, std::nullopt);
  EXPECT_EQ(floor[1].status, "seated");
  EXPECT_EQ(floor[1].seated_at, kNow);
  // Statuses are gathered in stored order, so the comparison also shows that updating the
  // transfers does not reorder them.
  std::vector<std::string> statuses;
  const auto transfers = load_transfer_mirror(*store).value();
  for (const auto& t : transfers) statuses.push_back(t.status);
  EXPECT_EQ(statuses, (std::vector<std::string>{"fulfilled", "fulfilled", "waiting", "waiting"}));

  // Off its table: no table checks, the table it left is freed.
  auto off = set_table("h1", std::nullopt);
  ASSERT_TRUE(off);
  EXPECT_EQ(off->table_id, std::nullopt);
  EXPECT_EQ(off->table_label, std::nullopt);
  EXPECT_EQ(off->revision, 3);
  EXPECT_EQ(tables()[1].status, "free");
}

// Discarding leaves the table free and completing leaves it dirty. Every close that changes
// something also clears the order's table, label and claim, and cancels its waiting transfer.
TEST_F(HeldOrderTable, ClosingFreesOrDirtiesTheTableAndCancelsTransfers) {
  struct Case {
    std::string name;
    HeldWire entry;
    std::string status;
    std::optional<std::string> device;
    std::string outcome;  // "changed", "unchanged" or the refusal's detail
    // Status of T1 on the floor afterwards; "seated" is the seeded value and so means untouched.
    std::string table_after;
  };
  // Another till's claim stops a discard but not a completion. When the caller has no device, a
  // claim by dev-a counts as someone else's too. Discarding twice is harmless, whereas discarding
  // a completed order is refused.
  const std::vector<Case> cases = {
      {"discard a held order", held("h1", "held", "T1"), "discarded", "dev-a", "changed", "free"},
      {"complete one resumed elsewhere", held("h1", "resumed", "T1", "dev-b"), "completed", "dev-a", "changed",
       "dirty"},
      {"discard one resumed elsewhere", held("h1", "resumed", "T1", "dev-b"), "discarded", "dev-a",
       "held order is being edited on another till", "seated"},
      {"discard a claimed one with no device", held("h1", "resumed", "T1", "dev-a"), "discarded", std::nullopt,
       "held order is being edited on another till", "seated"},
      {"discard one resumed here", held("h1", "resumed", "T1", "dev-a"), "discarded", "dev-a", "changed", "free"},
      {"discard a discarded one", held("h1", "discarded"), "discarded", "dev-a", "unchanged", "seated"},
      {"discard a completed one", held("h1", "completed"), "discarded", "dev-a", "held order is already completed",
       "seated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The store is shared by all cases, so the floor, the order and the transfers are written
    // afresh for each; otherwise a table dirtied by one case would carry over to the next.
    seed_tables({table("T1", "seated")});
    seed_held({c.entry});
    ASSERT_TRUE(store->kv_set("transfers:mirror", json::to_json(std::vector<TransferWire>{transfer("x1", "h1", "T2")})));
    const std::string before = state();
    auto r = close("h1", c.status, c.device);
    EXPECT_EQ(tables()[0].status, c.table_after);
    if (c.outcome == "unchanged") {
      ASSERT_TRUE(r);
      // Success without a value means nothing was closed, which a caller can tell apart from the
      // id of a table that was given up.
      EXPECT_EQ(*r, std::nullopt);
      EXPECT_EQ(state(), before);
    } else if (c.outcome == "changed") {
      ASSERT_TRUE(r);
      // The result names the table the order held, which is already gone from the stored row by
      // then.
      EXPECT_EQ(*r, "T1");
      // Starts from the seeded row and changes only what a close may change, so any other altered
      // field shows up in the comparison.
      HeldWire want = c.entry;
      want.status = c.status;
      want.table_id.reset();
      want.table_label.reset();
      want.claimed_by_device.reset();
      want.revision = 2;
      want.updated_at = kNow;
      EXPECT_EQ(held_list(), std::vector<HeldWire>{want});
      EXPECT_EQ(load_transfer_mirror(*store).value()[0].status, "cancelled");
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), VeltoError::validation("draft", c.outcome));
      EXPECT_EQ(state(), before);
    }
  }
  // Closing an order that is not listed succeeds and returns nothing, unlike set_held_order_table,
  // which refuses an unknown order.
  EXPECT_EQ(close("missing", "discarded").value(), std::nullopt);
}

// assign_draft_table makes the same move as set_held_order_table and also queues the floor
// commands for it.
TEST_F(HeldOrderTable, AssigningQueuesTheMoveAndARefusalQueuesNothing) {
  seed_tables({table("T1", "seated"), table("T2"), table("T3")});
  seed_held({held("h1", "held", "T1"), held("h2", "held", "T3")});
  auto assign = [&](std::string_view id, std::optional<std::string> to) {
    return in_tx([&](const store::StoreLock& locked, std::vector<std::string>& views) {
      return assign_draft_table(locked, test_actor(), id, to, views);
    });
  };
  // T3 is free on the floor but named by h2. The refusal must come without a queued command, or
  // the outbox would announce a move that never happened here.
  EXPECT_EQ(assign("h1", "T3").error(), VeltoError::validation("table_id", "table is taken by Bill h2"));
  EXPECT_TRUE(outbox().empty());
  ASSERT_TRUE(assign("h1", "T2"));
  auto items = outbox();
  ASSERT_EQ(items.size(), 2u);
  // The table being left is released before the new one is seated. "bus" is false because a moved
  // order leaves its old table free, not dirty.
  EXPECT_EQ(items[0].payload, R"({"table_id":"T1","request":{"bus":false}})");
  EXPECT_EQ(items[1].payload, R"({"table_id":"T2","request":{}})");
}

// Completing by id acts only on an order resumed by this till. For the others the call still
// succeeds, so the test looks for unchanged text and an empty outbox rather than for an error.
TEST_F(HeldOrderTable, CompletingClosesOnlyThisDevicesResumedOrderAndBussesItsTable) {
  seed_tables({table("T1", "seated")});
  auto complete = [&](std::optional<std::string> context) {
    return in_tx([&](const store::StoreLock& locked, std::vector<std::string>& views) {
      return complete_held_order(locked, test_actor(), "h1", context, views);
    });
  };
  // One order is claimed by dev-b and one is held without a claim; neither is this till's to
  // complete.
  for (const HeldWire& other : {held("h1", "resumed", "T1", "dev-b"), held("h1", "held", "T1")}) {
    seed_held({other});
    const std::string before = state();
    ASSERT_TRUE(complete(std::nullopt));
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(outbox().empty());
  }
  seed_held({held("h1", "resumed", "T1", "dev-a")});
  ASSERT_TRUE(complete(std::nullopt));
  EXPECT_EQ(held_list()[0].status, "completed");
  EXPECT_EQ(tables()[0].status, "dirty");
  auto items = outbox();
  ASSERT_EQ(items.size(), 1u);
  // Here "bus" is true, matching the dirty status in the floor cache, while a move or a release
  // sends false.
  EXPECT_EQ(items[0].payload, R"({"table_id":"T1","request":{"bus":true}})");
}


// The held order of a fired cart: the context's header names it; the ticket then holds the table.
class FiredHeldOrder : public HeldOrderTable {
 protected:
  // Both tables start seated, so a test sees a release as a change to "free" and a kept table as
  // no change.
  void SetUp() override { seed_tables({table("T1", "seated"), table("T2", "seated")}); }
  // Stores a cart header for the context, with the held order's id as its draft. The fire and
  // charge calls get only a context, so this link is their one way to the order.
  void name_draft(std::string_view context, std::string_view id) {
    ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
      cart::CartMeta meta;
      meta.name = "Bill";
      meta.draft_id = std::string(id);
      return cart::store_cart_meta(cart::cart_conn(locked), context, meta);
    }));
  }
  // The optional list receives the views the call reports, for tests that check them.
  Result<void> fire(std::string_view context, std::vector<std::string>* views = nullptr) {
    return in_tx(
        [&](const store::StoreLock& locked, std::vector<std::string>& v) {
          return complete_fired_held_order(locked, test_actor(), context, v);
        },
        views);
  }
  // Adds the walk-in, T1 and T2 cart headers and the outbox to the stored state. Item ids are
  // included, so a command replaced by a new one with the same payload would still be noticed.
  std::string everything() {
    std::string out = state() + kv("cart:meta") + kv("cart:meta@table:T1") + kv("cart:meta@table:T2");
    for (const auto& item : outbox()) out += item.id + " " + item.payload + "\n";
    return out;
  }
};

// A fired order is completed whether it was resumed here or still held, which differs from
// complete_held_order. Its table is released only if the ticket ends up somewhere else.
TEST_F(FiredHeldOrder, TheOrderIsCompletedAndItsTableKeptOnlyWhereTheTicketSits) {
  struct Case {
    std::string name;
    std::string context;  // "" is the walk-in cart
    HeldWire entry;
    std::string table_after;             // T1 in the floor cache
    std::vector<std::string> payloads;  // the floor commands queued
  };
  const std::string release = R"({"table_id":"T1","request":{"bus":false}})";
  // Fired on T1, the order's table stays seated, as the ticket now occupies it, and nothing is
  // queued. Fired on T2 or from the walk-in cart, T1 becomes free and one release is queued. An
  // order without a table has nothing to release.
  const std::vector<Case> cases = {
      {"resumed here, fired on its own table", "T1", held("h1", "resumed", "T1", "dev-a"), "seated", {}},
      {"still held, fired on its own table", "T1", held("h1", "held", "T1"), "seated", {}},
      {"fired on another table", "T2", held("h1", "resumed", "T1", "dev-a"), "free", {release}},
      {"fired from the walk-in cart", "", held("h1", "resumed", "T1", "dev-a"), "free", {release}},
      {"an order without a table", "T2", held("h1", "resumed", std::nullopt, "dev-a"), "seated", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Commands queued by the previous case would otherwise be counted in this one.
    ASSERT_TRUE(store->store_lock().conn().exec("DELETE FROM outbox"));
    seed_tables({table("T1", "seated"), table("T2", "seated")});
    ASSERT_TRUE(store->kv_set("transfers:mirror", json::to_json(std::vector<TransferWire>{transfer("x1", "h1", "T2")})));
    // h2 sits on T2, where some cases fire, to show that only the order named by the cart header
    // is closed.
    seed_held({c.entry, held("h2", "held", "T2")});
    name_draft(c.context, "h1");
    std::vector<std::string> views;
    ASSERT_TRUE(fire(c.context, &views));
    const auto list = held_list();
    EXPECT_EQ(list[0].status, "completed");
    EXPECT_EQ(list[0].claimed_by_device, std::nullopt);
    EXPECT_EQ(list[0].table_id, std::nullopt);
    EXPECT_EQ(list[0].revision, 2);
    EXPECT_EQ(list[0].updated_at, kNow);
    EXPECT_EQ(list[1], held("h2", "held", "T2"));  // the other order untouched
    EXPECT_EQ(tables()[0].status, c.table_after);
    EXPECT_EQ(load_transfer_mirror(*store).value()[0].status, "cancelled");
    std::vector<std::string> payloads;
    for (const auto& item : outbox()) payloads.push_back(item.payload);
    EXPECT_EQ(payloads, c.payloads);
    // Views are reported exactly when a command was queued.
    EXPECT_EQ(views.empty(), c.payloads.empty());
  }
}

// Firing must go through even when the header's order cannot be completed, so each call succeeds
// and leaves everything alone. T1 leads to a claim by dev-b, T2 to a discarded order, the walk-in
// cart to a completed one, and T9 has no header.
TEST_F(FiredHeldOrder, AnotherTillsClaimAClosedOrderOrNoDraftChangeNothing) {
  seed_held({held("h1", "resumed", "T1", "dev-b"), held("h2", "completed"), held("h3", "discarded", "T2")});
  name_draft("T1", "h1");
  name_draft("T2", "h3");
  name_draft("", "h2");
  // Taken after the headers are written, since they are part of the compared text.
  const std::string before = everything();
  for (const char* context : {"T1", "T2", "", "T9"}) {
    SCOPED_TRACE(context);
    ASSERT_TRUE(fire(context));
    EXPECT_EQ(everything(), before);
  }
}

// A charged cart whose header names a closed order: its sale was charged, or dropped, already.
TEST_F(FiredHeldOrder, AChargeOfACartNamingAClosedOrderIsRefused) {
  // The charge call takes an optional table where the fire call takes a context string, so the
  // empty walk-in context becomes no table.
  auto charge = [&](std::string_view context) {
    return in_tx([&](const store::StoreLock& locked, std::vector<std::string>& views) {
      const std::optional<std::string> table = context.empty() ? std::nullopt : std::optional<std::string>(context);
      return complete_charged_held_order(locked, test_actor(), table, views);
    });
  };
  // The refusal must not depend on the kind of cart or on how the order was closed, hence all four
  // combinations. Firing the same carts is let through, but charging one could take payment for a
  // sale already settled or dropped.
  for (const char* context : {"", "T2"}) {
    for (const char* status : {"completed", "discarded"}) {
      SCOPED_TRACE(std::string(context) + " " + status);
      seed_held({held("h1", status)});
      name_draft(context, "h1");
      const std::string before = everything();
      EXPECT_EQ(charge(context).error(), VeltoError::validation("draft", std::string("held order is already ") + status));
      EXPECT_EQ(everything(), before);
    }
  }
  // The mirror images pass: this till's resumed order is completed; another till's claim, an
  // order no longer listed and a cart naming none change nothing.
  seed_held({held("h1", "resumed", "T1", "dev-a"), held("h2", "resumed", "T2", "dev-b")});
  name_draft("", "h1");
  ASSERT_TRUE(charge(""));
  EXPECT_EQ(held_list()[0].status, "completed");
  // From here on the walk-in cart leads to the order claimed by dev-b and T2 to an id that is not
  // in the list. T9 has no header.
  name_draft("", "h2");
  name_draft("T2", "gone");
  const std::string before = everything();
  for (const char* context : {"", "T2", "T9"}) {
    SCOPED_TRACE(context);
    ASSERT_TRUE(charge(context));
    EXPECT_EQ(everything(), before);
  }
}

// Completing the order, freeing its table and queuing the release must land together. Part of it
// alone would leave the floor and the outbox telling different stories.
TEST_F(FiredHeldOrder, ACompletionIsAllOrNothingAndHoldsAfterARestart) {
  seed_held({held("h1", "resumed", "T1", "dev-a")});
  name_draft("T2", "h1");
  const std::string before = everything();
  // Each injected failure must leave the full text as it was before. The checks after the reopen
  // rely on the fire having gone through in the end.
  at_every_fault([&] { return fire("T2"); }, [&] { EXPECT_EQ(everything(), before); });
  reopen();
  EXPECT_EQ(held_list()[0].status, "completed");
  EXPECT_EQ(tables()[0].status, "free");
  // One command although the fire was tried many times: the failed tries left none behind.
  ASSERT_EQ(outbox().size(), 1u);
  // Fired again (another round of the same cart): nothing more is queued.
  ASSERT_TRUE(fire("T2"));
  // The order is already completed by now, so firing its cart again passes it over and no second
  // release is queued.
  EXPECT_EQ(outbox().size(), 1u);
}

}  // namespace
}  // namespace velto::tables

namespace velto::tables {
namespace {

// Renaming checks the claim and the status as closing does, but an order resumed with no device
// recorded counts as free to edit.
TEST_F(HeldOrderTable, RenamingTrimsTheNameAndRefusesAnOrderClosedOrEditedElsewhere) {
  seed_held({test::held("H1", "held"), test::held("H2", "resumed", std::nullopt, "dev-b"),
             test::held("H3", "completed"), test::held("H4", "resumed")});
  auto rename = [&](std::string_view id, std::string_view name) {
    return in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
      return rename_held_order(locked, id, name, "dev-a", "2026-03-01T12:30:00Z");
    });
  };
  ASSERT_TRUE(rename("H1", " Table 4 "));
  EXPECT_EQ(held_list()[0].name, "Table 4");
  EXPECT_EQ(held_list()[0].revision, 2);
  EXPECT_EQ(held_list()[0].updated_at, "2026-03-01T12:30:00Z");
  // A no-break space is trimmed like an ordinary one, so this name ends up empty.
  ASSERT_TRUE(rename("H4", "\u00a0 "));  // resumed but claimed by nobody; the name may go empty
  EXPECT_EQ(held_list()[3].name, "");

  // Taken after the two successful renames, so it guards only the refusals that follow.
  const std::string before = kv("held:mirror");
  EXPECT_EQ(rename("H2", "x").error(), VeltoError::validation("draft", "held order is being edited on another till"));
  EXPECT_EQ(rename("H3", "x").error(), VeltoError::validation("draft", "held order is already completed"));
  EXPECT_EQ(rename("H9", "x").error(), VeltoError::validation("draft", "no such parked order"));
  EXPECT_EQ(kv("held:mirror"), before);
}

}  // namespace
}  // namespace velto::tables
