/*
 * Runs the floor commands against the fixture's store and checks the cached tables, the queued
 * outbox items and the published views they leave. Most tests seed a few tables, call a command
 * and read the floor and outbox back. The tests of re-applied commands insert outbox items by hand
 * instead, which allows payloads that the commands would not write, and then rewrite the cache
 * over them. Payloads are compared as exact text, so key order and left-out keys count.
 */
#include "core/tables/floor_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/outbox.h"
#include "core/tables/tables_test_fixture.h"

namespace velto::tables {
namespace {

using test::table;

class FloorCommands : public test::TablesFixture {
 protected:
  // Its `now` is 2026-03-01T12:00:00Z and its user "u1", the values that the expected payloads and
  // items below rely on.
  FloorActor actor = test::test_actor();

  // Asks once for a message and gives an empty list when there is none, so a missing publication
  // shows up as a failed comparison.
  std::vector<std::string> next_views(store::ChangeReceiver& rx) {
    auto got = rx.try_recv();
    return got.status == store::ChangeReceiver::Status::message ? got.message : std::vector<std::string>{};
  }
  // Puts an item straight into the outbox without touching the cached floor. The id doubles as the
  // idempotency key, so each call needs an id of its own.
  void queue(std::string_view op_type, std::string id, std::string payload) {
    store::NewOutboxEntry e;
    e.id = id;
    e.op_type = std::string(op_type);
    e.idempotency_key = id;
    e.payload = std::move(payload);
    e.event_at = "2026-03-01T09:00:00Z";
    // A failed ASSERT here leaves only this helper; the calling test goes on and fails at its
    // later checks.
    ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
      auto seq = store::outbox_insert(locked, e);
      if (!seq) return fail(seq.error());
      return {};
    }));
  }
};

TEST_F(FloorCommands, TheCacheIsStoredWithEveryKeyAndItsDefaults) {
  // The input gives only a few keys, so the expected text pins the defaults: zeros, empty strings,
  // is_active true and null for what is not held. The pos_x of 10 comes back as 10.0 because
  // positions are written as floating-point numbers.
  ASSERT_TRUE(write_floor_caches(*store, R"([{"id":"S1","name":"Hall"}])", R"([{"id":"T1","label":"1","pos_x":10}])"));
  EXPECT_EQ(kv("floor:sections"), R"([{"id":"S1","name":"Hall","ordering":0,"canvas_w":0,"canvas_h":0}])");
  EXPECT_EQ(kv("floor:tables"),
            R"([{"id":"T1","section_id":null,"label":"1","seats":0,"shape":"","status":"","pos_x":10.0,"pos_y":0.0,)"
            R"("width":0.0,"height":0.0,"rotation":0.0,"is_active":true,"next_booking":null,"seated_at":null,)"
            R"("party_size":null}])");
  // A list that does not read writes neither entry.
  for (const auto& [sections, tables_text] : std::vector<std::pair<std::string, std::string>>{
           {"[]", R"([{"id":"T9"}])"}, {R"([{"id":"S9"}])", "[]"}, {"{}", "[]"}, {"[]", R"([{"id":"T9","label":"9","seats":1.5}])"}}) {
    // Each row breaks one list only: a table without a label, a section without a name, an object
    // in place of the list, and 1.5 seats. The other list is valid, which shows that it is not
    // written alone.
    SCOPED_TRACE(sections + " " + tables_text);
    auto r = write_floor_caches(*store, sections, tables_text);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ErrorKind::internal);
    EXPECT_NE(kv("floor:tables").find("\"T1\""), std::string::npos);
    EXPECT_NE(kv("floor:sections").find("\"S1\""), std::string::npos);
  }
}

TEST_F(FloorCommands, SeatingATableEditsTheCacheAndQueuesOneHoldTogether) {
  seed_tables({table("T"), table("U")});
  auto rx = store->store_subscribe_changes();
  ASSERT_TRUE(seat_table(*store, actor, "T", 4));
  // Zero covers still seat the table, but the size stays empty in the cache and is left out of the
  // payload.
  ASSERT_TRUE(seat_table(*store, actor, "U", 0));
  auto floor = tables();
  EXPECT_EQ(floor[0].status, "seated");
  EXPECT_EQ(floor[0].seated_at, actor.now);
  EXPECT_EQ(floor[0].party_size, 4);
  EXPECT_EQ(floor[1].party_size, std::nullopt);
  auto items = outbox();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].op_type, "hold_table");
  EXPECT_TRUE(items[0].id.starts_with("table-hold:T:"));
  // A v4 UUID in text is 36 characters: 32 hex digits and 4 hyphens.
  EXPECT_EQ(items[0].id.size(), std::string("table-hold:T:").size() + 36);
  EXPECT_EQ(items[0].idempotency_key, items[0].id);
  EXPECT_EQ(items[0].payload, R"({"table_id":"T","request":{"party_size":4,"seated_at":"2026-03-01T12:00:00Z"}})");
  EXPECT_EQ(items[1].payload, R"({"table_id":"U","request":{"seated_at":"2026-03-01T12:00:00Z"}})");
  EXPECT_EQ(items[0].user_id, "u1");
  // The command also pushes a note of its table among the views, but the published message carries
  // the view names alone.
  EXPECT_EQ(next_views(rx), (std::vector<std::string>{"floor", "outbox"}));
}

TEST_F(FloorCommands, ClearingAndUnseatingFreeTheTable) {
  TableWire t = table("T", "seated");
  // Not a time on purpose: freeing the table has to drop the value whatever it holds.
  t.seated_at = "x";
  t.party_size = 2;
  seed_tables({t, table("U", "dirty")});
  ASSERT_TRUE(unseat_table(*store, actor, "T"));
  ASSERT_TRUE(clear_table(*store, actor, "U"));
  auto floor = tables();
  EXPECT_EQ(floor[0].status, "free");
  EXPECT_EQ(floor[0].seated_at, std::nullopt);
  EXPECT_EQ(floor[0].party_size, std::nullopt);
  EXPECT_EQ(floor[1].status, "free");
  auto items = outbox();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].op_type, "release_table");
  EXPECT_EQ(items[0].payload, R"({"table_id":"T","request":{"bus":false}})");
  // Both tables end up "free" in the cache, so the op type and the request are what tell a clear
  // from an unseat.
  EXPECT_EQ(items[1].op_type, "clear_table");
  EXPECT_TRUE(items[1].id.starts_with("table-clear:U:"));
  EXPECT_EQ(items[1].payload, R"({"table_id":"U","request":{}})");
}

TEST_F(FloorCommands, SeatingABookingMarksItsHintsAndQueuesTheSeatWithBookingViews) {
  TableWire t = table("T");
  // Both tables carry a hint for B, but only T is chosen: the hint must change on both, and the
  // seating on T alone.
  t.next_booking = BookingHintWire{"B", "confirmed"};
  TableWire u = table("U");
  u.next_booking = BookingHintWire{"B", "confirmed"};
  seed_tables({t, u});
  auto rx = store->store_subscribe_changes();
  ASSERT_TRUE(seat_booking(*store, actor, "B", std::string("T"), 3));
  auto floor = tables();
  EXPECT_EQ(floor[0].next_booking->status, "seated");
  EXPECT_EQ(floor[1].next_booking->status, "seated");
  EXPECT_EQ(floor[0].status, "seated");
  EXPECT_EQ(floor[0].party_size, 3);
  EXPECT_EQ(floor[1].status, "free");
  auto items = outbox();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, "booking-seat:B");
  EXPECT_EQ(items[0].op_type, "seat_booking");
  // The size of 3 reaches the cache but not the request.
  EXPECT_EQ(items[0].payload, R"({"booking_id":"B","request":{"table_ids":["T"]}})");
  // Seating a booking also publishes "bookings", which the table commands do not.
  EXPECT_EQ(next_views(rx), (std::vector<std::string>{"bookings", "floor", "outbox"}));

  // The same seating again is no new command; the booking at another table, or at none, is
  // refused while the first waits, and nothing is written.
  ASSERT_TRUE(seat_booking(*store, actor, "B", std::string("T"), 3));
  // Taken after the accepted repeat, so the comparison below covers only the two refused calls.
  const std::string before = kv("floor:tables");
  // Table U gives a request with ["U"] and no table gives {}; neither equals the waiting ["T"].
  for (const std::optional<std::string>& other : {std::optional<std::string>("U"), std::optional<std::string>()}) {
    auto r = seat_booking(*store, actor, "B", other, 3);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "invalid: booking_id: this booking was already seated at another table");
  }
  EXPECT_EQ(kv("floor:tables"), before);
  EXPECT_EQ(outbox().size(), 1u);
}

TEST_F(FloorCommands, ABookingSeatedWithoutATableQueuesAnEmptyRequest) {
  seed_tables({table("T")});
  // No table here has a hint for B, and the command is queued all the same.
  ASSERT_TRUE(seat_booking(*store, actor, "B", std::nullopt, std::nullopt));
  EXPECT_EQ(outbox()[0].payload, R"({"booking_id":"B","request":{}})");
  EXPECT_EQ(tables()[0].status, "free");
}

TEST_F(FloorCommands, MirroringTakesOnlyTheFourWords) {
  seed_tables({table("T")});
  auto bad = set_mirrored_table_status(*store, "T", "Free", "now");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "invalid: status: unknown table status");
  // A table that is not in the cache is no error; there is just nothing to mark.
  ASSERT_TRUE(set_mirrored_table_status(*store, "missing", "held", "now"));
  ASSERT_TRUE(set_mirrored_table_status(*store, "T", "held", "now"));
  EXPECT_EQ(tables()[0].status, "held");
  // Mirroring changes the cache only, so even the two accepted calls leave the outbox empty.
  EXPECT_TRUE(outbox().empty());
}

TEST_F(FloorCommands, PendingCommandsAreLaidOverARewriteInOrderWithTheirOwnSeatedTime) {
  // The order of these calls is the order of re-application. T2 is held then cleared and T3
  // cleared then held, so a pass that ignored the order would get one of them wrong.
  queue("seat_booking", "booking-seat:B", R"({"booking_id":"B","request":{}})");
  queue("no_show_booking", "booking-no-show:C", R"({"booking_id":"C"})");
  queue("hold_table", "h1", R"({"table_id":"T1","request":{"seated_at":"2026-03-01T08:00:00Z"}})");
  queue("hold_table", "h2", R"({"table_id":"T2","request":{}})");
  queue("clear_table", "c2", R"({"table_id":"T2","request":{}})");
  queue("clear_table", "c3", R"({"table_id":"T3","request":{}})");
  queue("hold_table", "h3", R"({"table_id":"T3","request":{}})");
  queue("release_table", "r4", R"({"table_id":"T4","request":{"bus":true}})");
  queue("release_table", "r5", R"({"table_id":"T5","request":{"bus":"true"}})");
  // Placed before h6 so that T6 being seated shows the pass goes on after an item that does not
  // read.
  queue("hold_table", "bad", "not json");
  queue("hold_table", "h6", R"({"table_id":"T6","request":{}})");
  queue("hold_table", "dead", R"({"table_id":"T7","request":{}})");
  // back() must be the hold of T7, so nothing may be queued between the two lines.
  ASSERT_TRUE(store::outbox_mark_dead(*store, outbox().back().seq, "refused"));

  // T4 and T5 arrive seated, so that both releases have something to change. T7 has no status, so
  // it would read "seated" if the dead hold were applied.
  const std::string server_tables =
      R"([{"id":"T1","label":"1","next_booking":{"booking_id":"B","status":"confirmed"}},)"
      R"({"id":"T2","label":"2","next_booking":{"booking_id":"C"}},{"id":"T3","label":"3"},)"
      R"({"id":"T4","label":"4","status":"seated"},{"id":"T5","label":"5","status":"seated"},)"
      R"({"id":"T6","label":"6"},{"id":"T7","label":"7"}])";
  ASSERT_TRUE(rewrite_floor_caches(*store, "[]", server_tables, "2026-03-01T12:30:00Z"));
  auto floor = tables();
  EXPECT_EQ(floor[0].next_booking->status, "seated");
  EXPECT_EQ(floor[0].status, "seated");
  EXPECT_EQ(floor[0].seated_at, "2026-03-01T08:00:00Z");  // its own time, not the refresh's
  EXPECT_EQ(floor[1].next_booking, std::nullopt);
  EXPECT_EQ(floor[1].status, "free");    // held, then cleared
  EXPECT_EQ(floor[2].status, "seated");  // cleared, then held
  EXPECT_EQ(floor[2].seated_at, "2026-03-01T12:30:00Z");
  EXPECT_EQ(floor[3].status, "dirty");
  EXPECT_EQ(floor[4].status, "free");    // "bus" as text is not true
  EXPECT_EQ(floor[5].status, "seated");  // after an unreadable item
  EXPECT_EQ(floor[6].status, "");        // a dead command is never laid over again

  // A later pass over the cache keeps the seated clocks running.
  reapply_pending_floor_ops(*store, "2026-03-01T13:00:00Z");
  floor = tables();
  EXPECT_EQ(floor[0].seated_at, "2026-03-01T08:00:00Z");
  // T6's hold has no time of its own, so this pass offers 13:00; the table is already seated, and
  // its 12:30 must stay.
  EXPECT_EQ(floor[5].seated_at, "2026-03-01T12:30:00Z");
}

TEST_F(FloorCommands, ANoShowQueuedBeforeOrAfterASeatRemovesTheHint) {
  for (bool no_show_first : {true, false}) {
    SCOPED_TRACE(no_show_first);
    ASSERT_TRUE(store->kv_set("outbox_reset", "x"));
    // Each round has its own booking, so items left from the first round can neither share an id
    // with the second's nor touch its hint.
    const std::string b = no_show_first ? "B1" : "B2";
    if (no_show_first) queue("no_show_booking", "ns" + b, R"({"booking_id":")" + b + R"("})");
    queue("seat_booking", "seat" + b, R"({"booking_id":")" + b + R"(","request":{}})");
    if (!no_show_first) queue("no_show_booking", "ns" + b, R"({"booking_id":")" + b + R"("})");
    ASSERT_TRUE(rewrite_floor_caches(*store, "[]",
                                     R"([{"id":"T","label":"1","next_booking":{"booking_id":")" + b + R"("}}])",
                                     "now"));
    // With the no-show first, the later seat finds no hint to mark; with the seat first, the
    // marked hint is then removed. Both orders end without one.
    EXPECT_EQ(tables()[0].next_booking, std::nullopt);
  }
}

TEST_F(FloorCommands, EveryCommandIsAllOrNothingAtEveryStoreFault) {
  seed_tables({table("T")});
  // The second function checks what a failed run leaves: the table still "free" and no item
  // queued, so neither half was committed without the other.
  at_every_fault([&] { return seat_table(*store, actor, "T", 2); },
                 [&] {
                   EXPECT_EQ(tables()[0].status, "free");
                   EXPECT_TRUE(outbox().empty());
                 });
  // The run that gets through leaves one item, which shows that the failed attempts before it left
  // none behind.
  EXPECT_EQ(tables()[0].status, "seated");
  EXPECT_EQ(outbox().size(), 1u);
}

}  // namespace
}  // namespace velto::tables
