/*
 * Exercises the table swap against the fixture's store, from occupancy check to undo, by reading
 * back the floor, held orders, cart keys, ticket rows and outbox. No server is involved: the drain
 * is a callback, and a refusal is played by marking the queued command dead between the commit and
 * the check. Changes made inside that callback stand for what other work does in the meantime. The
 * last test covers the kitchen bump, which shares the fixture and the outbox but not the swap.
 */
#include "core/tables/table_swap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/cart/cart_lock.h"
#include "core/store/outbox.h"
#include "core/tables/kitchen_bump.h"
#include "core/tables/tables_test_fixture.h"
#include "testing/lan_recorder.h"

namespace velto::tables {
namespace {

using test::held;
using test::table;

// Runs the swap, the drain and the check as one call, so a test sees the state a caller is left
// with and not the one in between.
class TableSwap : public test::TablesFixture {
 protected:
  FloorActor actor = test::test_actor();
  // The lock that guards the carts, not the carts themselves; the swap and its undo both take it.
  cart::CartLock carts;

  // The swap, the drain, then the check of its command, as the core runs them.
  Result<void> swap(std::string_view a, std::string_view b, std::function<void()> drain = {}) {
    // The neighbours are empty, so in these tests a table is occupied through a held order or its
    // cached status, not through an open ticket.
    auto swapped = swap_floor_tables(carts, *store, actor, "b1", a, b, SwapNeighbours{});
    if (!swapped) return fail(std::move(swapped.error()));
    // Without a drain the command stays pending, which is the offline case: the check finds no
    // refusal and swap succeeds.
    if (drain) drain();
    auto refused = undo_refused_table_swap(carts, *store, actor, "b1", *swapped);
    if (!refused) return fail(std::move(refused.error()));
    // A refusal that was undone cleanly is still a failure for the caller, as it is in the core.
    if (*refused) return fail(std::move(**refused));
    return {};
  }
  // The drain's answer: the swap item refused for good.
  std::function<void()> refuse(std::string error, std::function<void()> meanwhile = {}) {
    // The texts and callbacks are captured by copy because the lambda runs later, inside swap.
    // `meanwhile` goes first, so its changes are in the store before the undo compares anything.
    return [this, error, meanwhile] {
      if (meanwhile) meanwhile();
      for (const auto& e : outbox()) {
        if (e.op_type == "swap_tables") {
          ASSERT_TRUE(store::outbox_mark_dead(*store, e.seq, error));
        }
      }
    };
  }
};

TEST_F(TableSwap, RefusalsComeInOrderAndWriteNothing) {
  TableWire seated = table("A", "seated");
  seated.seated_at = "t0";
  seed_tables({seated, table("H", "held"), table("D", "dirty"), table("F"), table("G")});
  // F is cached as free, and this order alone makes it occupied.
  seed_held({held("P", "held", "F")});
  const std::string before = kv("floor:tables");
  // Each pair would also meet a later rule or looks as if it might, which fixes the order. A with
  // itself is occupied but fails on the ids; G and D are both empty, so D being dirty is not
  // reached. In the last pair F is the occupied one, so D receives although it is named first: the
  // direction comes from occupancy, not from the argument order.
  for (const auto& [a, b, detail] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"A", "A", "invalid: table_id: pick two different tables"},
           {"G", "D", "invalid: table_id: both tables are empty"},
           {"A", "H", "invalid: table_id: table is held for a booking"},
           {"D", "F", "invalid: table_id: table needs clearing first"}}) {
    auto r = swap(a, b);
    ASSERT_FALSE(r) << a << b;
    EXPECT_EQ(r.error().display(), detail);
  }
  // The raw stored text is compared, so even a rewrite that changed one field would show.
  EXPECT_EQ(kv("floor:tables"), before);
  EXPECT_TRUE(outbox().empty());
}

TEST_F(TableSwap, AMoveCarriesTheStateAndTheHeldOrderAndQueuesOneSwap) {
  TableWire a = table("A", "seated");
  a.seated_at = "t0";
  a.party_size = 4;
  seed_tables({a, table("B")});
  // Sits on the same table as P but is closed, to show that status decides which orders follow.
  cart::HeldWire closed = held("C", "completed", "A");
  seed_held({held("P", "resumed", "A", "dev-a"), closed});
  ASSERT_TRUE(swap("A", "B"));
  auto floor = tables();
  // B was empty, so A gets the empty state: free, with no seated time.
  EXPECT_EQ(floor[0].status, "free");
  EXPECT_EQ(floor[0].seated_at, std::nullopt);
  EXPECT_EQ(floor[1].status, "seated");
  EXPECT_EQ(floor[1].seated_at, "t0");
  EXPECT_EQ(floor[1].party_size, 4);
  auto list = held_list();
  EXPECT_EQ(list[0].table_id, "B");
  EXPECT_EQ(list[0].table_label, "Table B");
  // The move counts as a change of the order; this is the number the undo would compare with.
  EXPECT_EQ(list[0].revision, 2);
  EXPECT_EQ(list[1].table_id, "A");  // a closed order stays
  auto items = outbox();
  // One command covers both tables, even for a one-way move.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].id.starts_with("swap:"));
  EXPECT_EQ(items[0].payload, R"({"request":{"branch_id":"b1","table_a":"A","table_b":"B"}})");
  // Neither table had a cart on this terminal: none is written.
  EXPECT_EQ(kv("cart:lines@table:A"), "<none>");
  EXPECT_EQ(kv("cart:lines@table:B"), "<none>");
  EXPECT_EQ(kv("cart:context_tables"), "<none>");
}

// A round taken at a table and not yet sent is this terminal's cart of that table: it goes with
// its party, and comes back with it when the service refuses the move, unless it changed meanwhile.
TEST_F(TableSwap, TheRoundNotYetSentGoesWithItsPartyAndComesBackWithARefusedMove) {
  const std::string espresso = R"([{"item_id":"i1","name":"Espresso","unit_price_minor":4500,"qty":1}])";
  const std::string header = R"({"name":"","draft_id":null,"booking_id":null,"table_label":"Table A",)"
                             R"("guest_name":null,"started_at":"2026-03-01T09:30:00.000Z","covers":null,"customer_id":null})";
  // Differs from the first header only in its table label, the one field the move has to rewrite.
  const std::string header_at_b = R"({"name":"","draft_id":null,"booking_id":null,"table_label":"Table B",)"
                                  R"("guest_name":null,"started_at":"2026-03-01T09:30:00.000Z","covers":null,"customer_id":null})";
  auto seed = [&] {  // each case from the same start: no swap queued, B's cart empty
    // Removes the command left by the case before. Otherwise refuse, which marks the swap items it
    // finds in the outbox, would meet an old one too.
    ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
      auto r = locked.conn().execute("DELETE FROM outbox");
      if (!r) return fail(VeltoError::internal(r.error().message));
      return {};
    }));
    seed_tables({table("A", "seated"), table("B")});
    ASSERT_TRUE(store->kv_set("cart:context_tables", R"(["A"])"));
    ASSERT_TRUE(store->kv_set("cart:lines@table:A", espresso));
    ASSERT_TRUE(store->kv_set("cart:meta@table:A", header));
    ASSERT_TRUE(store->kv_set("cart:note@table:A", "no sugar"));
    using Entry = std::pair<const char*, const char*>;
    // These are the values an emptied cart shows in the checks below, so B starts as a table whose
    // cart was used and cleared.
    for (const auto& [key, reset] : {Entry{"cart:lines@table:B", "[]"}, Entry{"cart:meta@table:B", "{}"},
                                     Entry{"cart:note@table:B", ""}}) {
      ASSERT_TRUE(store->kv_set(key, reset));
    }
  };
  struct Case {
    const char* name;
    std::function<void()> drain;  // none: the service is away and the move stands
    // Not the same as being refused: in the third case the swap is refused and the cart still
    // stays at B.
    bool comes_back;
  };
  const std::vector<Case> cases{
      {"the move stands", {}, false},
      {"the service refuses it", refuse(""), true},
      {"refused after a line was added at B",
       refuse("", [&] {
         // The quantity goes from 1 to 2, so one entry no longer matches what the swap left. That
         // holds back the whole exchange, header and note included.
         ASSERT_TRUE(store->kv_set("cart:lines@table:B",
                                   R"([{"item_id":"i1","name":"Espresso","unit_price_minor":4500,"qty":2}])"));
       }),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seed();
    const auto r = swap("A", "B", c.drain);
    // Success follows from the missing drain alone; both refused cases fail, whether or not the
    // cart came back.
    EXPECT_EQ(r.has_value(), c.drain == nullptr);
    const bool at_a = c.comes_back;
    EXPECT_EQ(kv("cart:lines@table:A"), at_a ? espresso : "[]");
    EXPECT_EQ(kv("cart:meta@table:A"), at_a ? header : "{}");
    EXPECT_EQ(kv("cart:note@table:A"), at_a ? "no sugar" : "");
    // The lines at B are left out of this loop because they differ in the third case; they are
    // checked once after it.
    EXPECT_EQ(kv("cart:meta@table:B"), at_a ? "{}" : header_at_b);
    EXPECT_EQ(kv("cart:note@table:B"), at_a ? "" : "no sugar");
    // The same in all three cases: the swap adds B to the list, and the undo does not take it out
    // again.
    EXPECT_EQ(kv("cart:context_tables"), R"(["A","B"])");
  }
  // The round changed at B stays there, as a held order changed meanwhile does; the party's table
  // state, unchanged, goes back.
  EXPECT_EQ(kv("cart:lines@table:B"), R"([{"item_id":"i1","name":"Espresso","unit_price_minor":4500,"qty":2}])");
  EXPECT_EQ(tables()[0].status, "seated");
}

// Two parties trade tables, and their rounds with them; a held order resumed into a table's cart
// stays with the cart that names it.
TEST_F(TableSwap, TwoPartiesTradeTheirRoundsAndAResumedOrderStaysWithItsCart) {
  // Both tables are seated, so this is a trade and the rules for a receiving table do not apply.
  seed_tables({table("A", "seated"), table("B", "seated")});
  seed_held({held("P", "resumed", "A", "dev-a")});
  ASSERT_TRUE(store->kv_set("cart:lines@table:A", R"([{"item_id":"i1","name":"Espresso","unit_price_minor":4500,"qty":1}])"));
  // This header names the held order by its draft id, so cart and order must end at the same table
  // or the link would point elsewhere.
  ASSERT_TRUE(store->kv_set("cart:meta@table:A", R"({"name":"P","draft_id":"P"})"));
  ASSERT_TRUE(store->kv_set("cart:lines@table:B", R"([{"item_id":"i2","name":"Latte","unit_price_minor":7000,"qty":1}])"));
  ASSERT_TRUE(swap("A", "B"));
  // Both sides are checked, since a copy in one direction would get one of them right and lose the
  // other round.
  EXPECT_EQ(kv("cart:lines@table:A"), R"([{"item_id":"i2","name":"Latte","unit_price_minor":7000,"qty":1}])");
  EXPECT_EQ(kv("cart:lines@table:B"), R"([{"item_id":"i1","name":"Espresso","unit_price_minor":4500,"qty":1}])");
  EXPECT_EQ(kv("cart:meta@table:B"), R"({"name":"P","draft_id":"P"})");  // no label to change
  EXPECT_EQ(held_list()[0].table_id, "B");
}

TEST_F(TableSwap, ARefusedSwapIsTakenBackWithoutLosingWhatChangedMeanwhile) {
  TableWire a = table("A", "seated");
  a.seated_at = "t0";
  seed_tables({a, table("B", "seated"), table("C")});
  seed_held({held("P", "held", "A"), held("Q", "held", "B")});
  // While the drain runs, a bill is parked on C and Q is renamed (its revision moves on).
  auto meanwhile = [&] {
    auto list = held_list();
    list.push_back(held("NEW", "held", "C"));
    list[1].name = "renamed";
    // The revision is what the undo looks at; a new name with the old revision would count as
    // unchanged.
    list[1].revision += 1;
    seed_held(list);
  };
  // The swap sends P to B and Q to A. The undo returns P, whose revision still matches, and leaves
  // Q, so both end on A.
  auto r = swap("A", "B", refuse("", meanwhile));
  ASSERT_FALSE(r);
  // The blank error text gives the fixed sentence. The two colons in a row come from the empty
  // field name.
  EXPECT_EQ(r.error().display(), "invalid: : the floor changed — nothing was moved");
  auto list = held_list();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].table_id, "A");  // moved back
  EXPECT_EQ(list[1].table_id, "A");  // changed since the swap: left where it is
  EXPECT_EQ(list[1].name, "renamed");
  EXPECT_EQ(list[2].id, "NEW");      // the bill parked meanwhile survives
  // A was free after the swap and nobody touched it, so it gets its old state back with the
  // original seated time.
  EXPECT_EQ(tables()[0].seated_at, "t0");
  EXPECT_TRUE(outbox().empty());     // the dead item is discarded
}

TEST_F(TableSwap, TheSwapNotesBothTablesAndItsUndoOnlyTheOnesItGivesBack) {
  // One inner list per call of the sink, so the number of lists is checked as well as their
  // content.
  std::vector<std::vector<std::string>> told;  // the tables of each commit's notes
  store->set_note_sink([&](const std::vector<std::string>& notes) {
    std::vector<std::string>& moved = told.emplace_back();
    for (const auto& n : notes) {
      auto note = read_table_status_note(n);
      ASSERT_TRUE(note) << n;
      EXPECT_EQ(note->at, actor.now);
      moved.push_back(note->table_id);
    }
  });
  seed_tables({table("A", "seated"), table("B"), table("C")});
  // While the drain runs, B is cleared for another reason: that change stands.
  auto clear_b = [&] {
    auto floor = tables();
    // The swap left B seated. Now that it is dirty, it no longer equals the recorded state and the
    // undo must pass it by.
    floor[1].status = "dirty";
    seed_tables(floor);
  };
  auto r = swap("A", "B", refuse("", clear_b));
  ASSERT_FALSE(r);
  // The first list is the swap, which notes both tables; the second is the undo, which notes A
  // alone because B was not given back.
  EXPECT_EQ(told, (std::vector<std::vector<std::string>>{{"A", "B"}, {"A"}}));
  EXPECT_EQ(tables()[0].status, "seated");
  EXPECT_EQ(tables()[1].status, "dirty");
}

TEST_F(TableSwap, ARefusalCarriesTheServersTextAndAPendingSwapStays) {
  seed_tables({table("A", "seated"), table("B")});
  auto r = swap("A", "B", refuse("table B is taken"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "invalid: : table B is taken");
  EXPECT_EQ(tables()[0].status, "seated");
  // The same move works a second time because the undo made A seated and B free again.
  ASSERT_TRUE(swap("A", "B"));  // offline: nothing decided yet
  EXPECT_EQ(tables()[1].status, "seated");
  // The one item is the pending second swap; the first, refused one was discarded.
  EXPECT_EQ(outbox().size(), 1u);
}

TEST_F(TableSwap, OpenTicketsTradeTablesAndOnlyThoseMovedComeBack) {
  // Writes the text straight into the synced rows, so a test can store data that is not valid
  // JSON.
  auto row = [&](std::string id, std::string data) {
    ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
      auto r = locked.conn().execute(
          "INSERT INTO sync_rows(branch_id,type,id,data,seq) VALUES('b1','open_ticket',?1,?2,1)", id, data);
      if (!r) return fail(VeltoError::internal(r.error().message));
      return {};
    }));
  };
  row("k1", R"({"table_id":"A","status":"open"})");
  row("k2", R"({"table_id":"B","status":"open"})");
  // A null table id and an unreadable row stand for data the swap must neither touch nor fail on.
  row("k3", R"({"table_id":null})");
  row("k4", "not json");
  auto swapped = in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
    return swap_open_ticket_tables(locked, "b1", "A", "B");
  });
  ASSERT_TRUE(swapped);
  // k1 is on B by the time the second pass looks there, so its absence from to_a shows that it was
  // skipped.
  EXPECT_EQ(swapped->to_b, (std::vector<std::string>{"k1"}));
  EXPECT_EQ(swapped->to_a, (std::vector<std::string>{"k2"}));
  auto data = [&](std::string id) {
    auto locked = store->store_lock();
    return locked.conn().query_one<std::string>("SELECT data FROM sync_rows WHERE id=?1", id).value();
  };
  // The keys come back in another order because the row was parsed and written again. The next two
  // rows keep their exact text.
  EXPECT_EQ(data("k1"), R"({"status":"open","table_id":"B"})");
  EXPECT_EQ(data("k3"), R"({"table_id":null})");
  EXPECT_EQ(data("k4"), "not json");
}

TEST_F(TableSwap, ABumpSendsOneLanMessageAfterItsCommitAndNoneWhenTheQueueFails) {
  testing::LanRecorder lan;
  ASSERT_TRUE(kds_set_item_bumped(*store, actor, "I", true, lan.sender()));
  FloorActor nobody = actor;
  // Without a user id the bump must still be queued and sent, with nothing in place of the user.
  nobody.user_id.reset();
  ASSERT_TRUE(kds_set_item_bumped(*store, nobody, "I", false, lan.sender()));
  auto items = outbox();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].op_type, "bump_kitchen");
  // The key is built from the item and the action, so bump and unbump of one item do not share it.
  // The item's own id is separate, with the 36 characters of a UUID's text form.
  EXPECT_EQ(items[0].idempotency_key, "I:bump");
  EXPECT_EQ(items[0].id.size(), 36u);
  EXPECT_EQ(items[0].payload, R"({"item_id":"I"})");
  EXPECT_EQ(items[1].idempotency_key, "I:unbump");
  EXPECT_EQ(items[1].user_id, std::nullopt);
  auto sent = lan.messages();
  ASSERT_EQ(sent.size(), 2u);
  // The message carries two bodies: the bare item for the listeners, and an operation to replay
  // that also names the action and the user.
  EXPECT_EQ(sent[0], (testing::LanRecorder::Message{"kitchen", "kitchen.item_bumped", R"({"item_id":"I"})",
                                                     R"({"item_id":"I","op":"bump_kitchen_item","teller_id":"u1"})"}));
  EXPECT_EQ(sent[1].replay_op, R"({"item_id":"I","op":"unbump_kitchen_item","teller_id":null})");

  // The fault makes the next store write fail, so the call fails. The count staying at 2 shows
  // that nothing is sent for a bump that was not committed.
  store->arm_fault(store::StoreFaultMode::interrupt, 0, 0);
  EXPECT_FALSE(kds_set_item_bumped(*store, actor, "J", true, lan.sender()));
  EXPECT_EQ(lan.messages().size(), 2u);
}

}  // namespace
}  // namespace velto::tables
