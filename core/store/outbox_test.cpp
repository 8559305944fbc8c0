/*
 * Drives the outbox write functions against a store opened afresh for each test and checks the
 * rows they leave behind. A test queues entries made by one builder, moves them into a starting
 * status, calls the function under test and then compares the status, the row or the change
 * notices with literal expectations. Times come from a manual clock that moves when a test
 * advances it, so timestamps can be compared exactly. Some functions under test take the store and
 * others take a lock the caller already holds; the tests keep such locks in short scopes between
 * the two kinds of call. The last test needs no store and checks which views belong to an
 * operation type.
 */
#include "core/schema/migrate.h"
#include "core/store/outbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "base/sqlite/transaction.h"
#include "core/store/op_views.h"
#include "core/store/outbox_status_test_fixture.h"
#include "testing/manual_clock.h"

namespace velto::store {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;
using Names = std::vector<std::string>;

// The id makes the other identifying fields unique: "A" gives the key "key-A" and the entity
// "O-A". The remaining fields are fixed, and several tests rely on them: till "T1", device "D1"
// and the payload {"n":1} turn up again in their expectations. No dependency is set, so a test
// that needs one fills in depends_on_seq itself.
NewOutboxEntry item(std::string id, std::string op_type = "create_order") {
  NewOutboxEntry e;
  e.id = std::move(id);
  e.op_type = std::move(op_type);
  // Built from e.id, because the parameter id has already been moved from at this point.
  e.idempotency_key = "key-" + e.id;
  e.payload = R"({"n":1})";
  e.event_at = "2024-07-15T11:59:00+03:00";
  e.user_id = "U1";
  e.clock_offset_ms = -250;
  e.till_id = "T1";
  e.device_id = "D1";
  e.entity_type = "order";
  e.entity_id = "O-" + e.id;
  return e;
}

// The clock is declared before the store because members are initialised in that order and opening
// the store uses the clock. It also outlives the store member, since destruction runs the other
// way round.
class OutboxTest : public ::testing::Test {
 protected:
  ManualClock clock;
  std::shared_ptr<Store> store = schema::open_store("", clock).value();

  // Holds the lock for this one insert and gives it back on return, so a test can go straight on
  // to functions that take the store.
  std::int64_t insert(const NewOutboxEntry& e) {
    auto locked = store->store_lock();
    return outbox_insert(locked, e).value();
  }
  // Puts the item straight into a status, as earlier passes of the drain would have.
  void force(std::int64_t seq, std::string_view status) {
    // For "inflight" the helper stores "pending" in the row and lists the seq in
    // temp.outbox_flying; any other word is stored as it is and takes the seq off that list.
    auto locked = store->store_lock();
    ASSERT_TRUE(put_outbox_status(locked.conn(), seq, status));
    // The CASE has no ELSE, so synced_at becomes NULL for every status but "acked". An acked item
    // gets 1, which is old enough for the purge case below with its cutoff of 2.
    ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET synced_at=CASE WHEN ?2='acked' THEN 1 END WHERE seq=?1", seq,
                                      status));
  }
  // Gives the status as readers see it, through the status expression and not the bare column, so
  // an item on its way reads "inflight". An empty result means that the row is gone.
  std::optional<std::string> status_of(std::int64_t seq) {
    auto locked = store->store_lock();
    return locked.conn().query_optional<std::string>("SELECT " VELTO_OUTBOX_STATUS " FROM outbox WHERE seq=?1", seq).value();
  }
  // Columns the status changes touch, as one comparable row.
  using Row = std::tuple<std::string, std::int64_t, std::optional<std::string>, std::int64_t,
                         std::optional<std::string>, std::string, std::string, std::string, std::string>;
  // Reads the bare status column, unlike status_of: an item forced to "inflight" shows as
  // "pending" here. The tests pick fields by position, such as 1 for attempts, 3 for
  // next_attempt_at, 4 for refused_cap, 5 for payload and 8 for enqueued_at, so a change to the
  // order of the columns must be carried into Row and those indexes.
  Row row(std::int64_t seq) {
    auto locked = store->store_lock();
    return locked.conn()
        .query_one<std::string, std::int64_t, std::optional<std::string>, std::int64_t, std::optional<std::string>,
                   std::string, std::string, std::string, std::string>(
            "SELECT status, attempts, last_error, next_attempt_at, refused_cap, payload, op_type, "
            "idempotency_key, enqueued_at FROM outbox WHERE seq=?1",
            seq)
        .value();
  }
};

// Every status change from every status, by the table of allowed moves.
TEST_F(OutboxTest, StatusChangesFromEveryStatus) {
  using Op = std::function<void(Store&, std::int64_t, const std::string& id)>;
  // One operation with its outcome from each starting status. The entries of the outcome array
  // line up with the array of starting statuses further down, so the two must keep the same order.
  struct Case {
    const char* op;
    Op run;
    // Resulting status from pending, inflight, acked, dead ("" = the item is gone).
    std::array<const char*, 4> to;
  };
  // Sends the same id and type again with another payload, naming "D1" as the peer. That is the
  // device item() stores, so the command counts as the peer's own.
  const auto same_peer = [](Store& s, std::int64_t, const std::string& id) {
    auto e = item(id);
    e.payload = R"({"n":2})";
    ASSERT_TRUE(outbox_upsert(s, e, "D1"));
  };
  const Case cases[] = {
      {"insert again", [](Store& s, std::int64_t seq, const std::string& id) {
         // The repeated insert must also hand back the seq of the row already queued, whatever
         // status that row is in.
         auto locked = s.store_lock();
         EXPECT_EQ(outbox_insert(locked, item(id)).value(), seq);
       }, {"pending", "inflight", "acked", "dead"}},
      // Only a waiting item goes on its way: an acknowledged or dead one stays as it is.
      {"mark_inflight", [](Store& s, std::int64_t seq, const std::string&) { ASSERT_TRUE(outbox_mark_inflight(s, seq)); },
       {"inflight", "inflight", "acked", "dead"}},
      {"mark_acked", [](Store& s, std::int64_t seq, const std::string&) {
         auto locked = s.store_lock();
         ASSERT_TRUE(outbox_mark_acked(locked, seq, "srv-1"));
       }, {"acked", "acked", "acked", "acked"}},
      {"schedule_retry", [](Store& s, std::int64_t seq, const std::string&) { ASSERT_TRUE(outbox_schedule_retry(s, seq, "503", 9)); },
       {"pending", "pending", "pending", "pending"}},
      {"defer", [](Store& s, std::int64_t seq, const std::string&) { ASSERT_TRUE(outbox_defer(s, seq, 9)); },
       {"pending", "pending", "pending", "pending"}},
      {"mark_dead", [](Store& s, std::int64_t seq, const std::string&) { ASSERT_TRUE(outbox_mark_dead(s, seq, "422")); },
       {"dead", "dead", "dead", "dead"}},
      {"mark_refused", [](Store& s, std::int64_t seq, const std::string&) { ASSERT_TRUE(outbox_mark_refused(s, seq, "403", "orders.void")); },
       {"dead", "dead", "dead", "dead"}},
      {"requeue_inflight", [](Store& s, std::int64_t, const std::string&) { ASSERT_TRUE(outbox_requeue_inflight(s)); },
       {"pending", "pending", "acked", "dead"}},
      {"revive_dead", [](Store& s, std::int64_t, const std::string&) { ASSERT_TRUE(outbox_revive_dead(s)); },
       {"pending", "inflight", "acked", "pending"}},
      {"revive_dead_for_till", [](Store& s, std::int64_t, const std::string&) { ASSERT_TRUE(outbox_revive_dead_for_till(s, "T1")); },
       {"pending", "inflight", "acked", "pending"}},
      {"revive_with_payload", [](Store& s, std::int64_t seq, const std::string&) { ASSERT_TRUE(outbox_revive_with_payload(s, seq, "{}")); },
       {"pending", "inflight", "acked", "pending"}},
      {"release_untried", [](Store& s, std::int64_t, const std::string&) { ASSERT_TRUE(outbox_release_untried(s)); },
       {"pending", "inflight", "acked", "dead"}},
      {"set_payload", [](Store& s, std::int64_t seq, const std::string&) { ASSERT_TRUE(outbox_set_payload(s, seq, "{}")); },
       {"pending", "inflight", "acked", "dead"}},
      {"insert_or_repend", [](Store& s, std::int64_t seq, const std::string& id) {
         // The seq stays the same even from "dead", where the item goes back to waiting: the row
         // is changed in place and not replaced by a new one.
         auto locked = s.store_lock();
         EXPECT_EQ(outbox_insert_or_repend(locked, item(id)).value().seq, seq);
       }, {"pending", "inflight", "acked", "pending"}},
      {"upsert by the queuing peer", same_peer, {"pending", "inflight", "acked", "pending"}},
      {"discard_dead", [](Store& s, std::int64_t, const std::string& id) { ASSERT_TRUE(outbox_discard_dead(s, id)); },
       {"pending", "inflight", "acked", ""}},
      {"purge_acked_before", [](Store& s, std::int64_t, const std::string&) { ASSERT_TRUE(outbox_purge_acked_before(s, 2)); },
       {"pending", "inflight", "", "dead"}},
      {"clear (sign-out)", [](Store& s, std::int64_t, const std::string&) { ASSERT_TRUE(outbox_clear(s)); },
       {"pending", "inflight", "", "dead"}},
  };
  const char* from[] = {"pending", "inflight", "acked", "dead"};
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::string(c.op) + " from " + from[i]);
      // The id is handed to the operations that find their item by id and not by seq, such as
      // discard_dead and the upsert.
      const std::string id = std::string(c.op) + "-" + from[i];
      const std::int64_t seq = insert(item(id));
      force(seq, from[i]);
      c.run(*store, seq, id);
      // A deleted row has no status, and value_or turns that into the "" the table uses for an
      // item that is gone.
      EXPECT_EQ(status_of(seq).value_or(""), c.to[i]);
      // Clean up so that the whole-queue operations of the next case see one item only.
      auto locked = store->store_lock();
      // Operations such as revive_dead and requeue_inflight are not given a seq and work on the
      // whole queue, so a leftover row would be changed along with the next case's item. The lock
      // taken above ends with this pass of the loop, before the next insert asks for it.
      ASSERT_TRUE(locked.conn().execute("DELETE FROM outbox WHERE seq=?1", seq));
    }
  }
}

TEST_F(OutboxTest, InsertIsIdempotentOnTheCommandIdWhateverTheStatus) {
  // Moves the clock off its starting time of 09:00:00, so the enqueue time must read 09:00:01.500
  // and shows that it comes from the store's clock, with its milliseconds.
  clock.advance(1500ms);
  const std::int64_t first = insert(item("A"));
  EXPECT_EQ(row(first), (Row{"pending", 0, std::nullopt, 0, std::nullopt, R"({"n":1})", "create_order", "key-A",
                             "2024-07-15T09:00:01.500+00:00"}));
  const std::int64_t second = insert(item("B"));
  EXPECT_GT(second, first);

  for (const char* status : {"pending", "acked", "dead"}) {
    force(first, status);
    // The type and the payload differ from the stored ones and the clock moves on before the
    // insert, so an overwrite of any of the three columns would show below.
    auto again = item("A", "void_order");
    again.payload = "{}";
    clock.advance(1s);
    EXPECT_EQ(insert(again), first) << status;
    auto [st, attempts, err, next, cap, payload, op, key, enqueued] = row(first);
    EXPECT_EQ(st, status);
    EXPECT_EQ(payload, R"({"n":1})");
    EXPECT_EQ(op, "create_order");
    EXPECT_EQ(enqueued, "2024-07-15T09:00:01.500+00:00");
  }
  auto locked = store->store_lock();
  // Two rows, "A" and "B": the three repeats of "A" added none.
  EXPECT_EQ(locked.conn().query_one<std::int64_t>("SELECT COUNT(*) FROM outbox").value(), 2);
}

TEST_F(OutboxTest, InsertJoinsTheCallersTransaction) {
  {
    auto locked = store->store_lock();
    // Declared after the lock, so it is destroyed first: the rollback runs while the lock is still
    // held.
    auto tx = sqlite::Transaction::begin(locked.conn()).value();
    // Stands for a write of the caller's own that has to share the fate of the queued item.
    ASSERT_TRUE(locked.conn().execute("INSERT INTO kv(k, v, updated_at) VALUES('row', 'x', 't')"));
    ASSERT_TRUE(outbox_insert(locked, item("A")));
  }  // rolled back: neither the row nor the item
  auto locked = store->store_lock();
  // Neither count can be negative, so a sum of 0 proves that both writes were undone.
  EXPECT_EQ(locked.conn().query_one<std::int64_t>("SELECT (SELECT COUNT(*) FROM outbox) + (SELECT COUNT(*) FROM kv WHERE k='row')").value(), 0);
}

// A command issued again replaces the queued one only while it is not yet sent, and the
// replacement rolls back with the caller's transaction.
TEST_F(OutboxTest, InsertOrRependReplacesOnlyAnUnsentCommand) {
  struct Case {
    const char* status;
    Repend outcome;
  };
  const Case cases[] = {{"pending", Repend::repended},
                        {"dead", Repend::repended},
                        {"inflight", Repend::unchanged},
                        {"acked", Repend::unchanged}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const std::string id = std::string("R-") + c.status;
    auto first = item(id);
    first.depends_on_seq = 3;
    const std::int64_t seq = insert(first);
    // This call leaves the item dead, the retry after it makes it pending again, and force then
    // sets the status of the case. The order matters because each of the three writes the status.
    // The row ends up with attempts 1, error "503" and next attempt 9000, so a reset to 0, none
    // and 0 can be seen.
    ASSERT_TRUE(outbox_mark_refused(*store, seq, "403", "orders.void"));
    ASSERT_TRUE(outbox_schedule_retry(*store, seq, "503", 9000));  // attempts 1, error, later
    force(seq, c.status);
    const Row before = row(seq);

    clock.advance(1s);
    auto again = item(id, "void_order");
    again.payload = R"({"n":2})";
    again.idempotency_key = "key-2";
    again.event_at = "2024-07-15T12:00:00+03:00";
    // The dependency and the till are changed as well, to show that a replacement does not take
    // them over: 3 and "T1" are expected afterwards in both outcomes.
    again.depends_on_seq = 99;
    again.till_id = "T-other";
    std::string event_at;
    {
      auto locked = store->store_lock();
      EXPECT_EQ((outbox_insert_or_repend(locked, again).value()), (RependResult{seq, c.outcome}));
      auto [at, depends, till] = locked.conn()
                                     .query_one<std::string, std::int64_t, std::string>(
                                         "SELECT event_at, depends_on_seq, till_id FROM outbox WHERE seq=?1", seq)
                                     .value();
      EXPECT_EQ(depends, 3);
      EXPECT_EQ(till, "T1");
      event_at = at;
    }
    if (c.outcome == Repend::repended) {
      // The enqueue time is taken from the row as it was before, although the clock has moved on
      // by a second: a replaced command keeps the time at which it was first queued.
      EXPECT_EQ(row(seq), (Row{"pending", 0, std::nullopt, 0, std::nullopt, R"({"n":2})", "void_order", "key-2",
                               std::get<8>(before)}));
      EXPECT_EQ(event_at, "2024-07-15T12:00:00+03:00");
    } else {
      // An item on its way or acknowledged keeps all the compared columns, including its attempts
      // and its last error.
      EXPECT_EQ(row(seq), before);
    }
  }

  // A new id is queued as outbox_insert would; inside a transaction that rolls back, neither the
  // new item nor a re-pend stays.
  const std::int64_t pending = insert(item("P"));
  {
    auto locked = store->store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn()).value();
    auto fresh = outbox_insert_or_repend(locked, item("NEW")).value();
    EXPECT_GT(fresh.seq, pending);
    EXPECT_EQ(fresh.outcome, Repend::inserted);
    auto changed = item("P");
    changed.payload = "{}";
    // The replacement succeeds inside the transaction. Once that has ended without a commit, the
    // payload read back is {"n":1} again.
    EXPECT_EQ(outbox_insert_or_repend(locked, changed).value().outcome, Repend::repended);
  }
  EXPECT_EQ(std::get<5>(row(pending)), R"({"n":1})");
  auto locked = store->store_lock();
  EXPECT_EQ(locked.conn().query_one<std::int64_t>("SELECT COUNT(*) FROM outbox WHERE id='NEW'").value(), 0);
}

TEST_F(OutboxTest, EnqueuePublishesTheViewsOfItsTypeAlsoForARepeat) {
  auto rx = store->store_subscribe_changes();
  const std::int64_t seq = outbox_enqueue(*store, item("A", "create_order")).value();
  // The names arrive in alphabetical order, while views_for_op_type puts "outbox" first, so the
  // two expectations differ in order for the same type.
  EXPECT_EQ(rx.try_recv().message, (Names{"orders", "outbox", "tills"}));
  // The repeat adds no row and returns the first seq, yet its notice is the same as that of a new
  // item.
  EXPECT_EQ(outbox_enqueue(*store, item("A", "create_order")).value(), seq);
  EXPECT_EQ(rx.try_recv().message, (Names{"orders", "outbox", "tills"}));
  ASSERT_TRUE(outbox_enqueue(*store, item("B", "unlisted_op")));
  EXPECT_EQ(rx.try_recv().message, (Names{"outbox"}));

  // A failed insert publishes nothing.
  store->arm_fault(StoreFaultMode::interrupt, 0);
  // The armed fault makes this enqueue fail, and the receiver must then have nothing waiting.
  EXPECT_FALSE(outbox_enqueue(*store, item("C")));
  EXPECT_EQ(rx.try_recv().status, ChangeReceiver::Status::empty);
}

TEST_F(OutboxTest, WritesThatPublishOutboxDoSoOnlyOnSuccess) {
  const std::int64_t seq = insert(item("A"));
  // Subscribed after the insert, so the receiver starts with nothing waiting and the notices
  // counted below belong to the calls that follow.
  auto rx = store->store_subscribe_changes();
  ASSERT_TRUE(outbox_mark_dead(*store, seq, "e"));
  ASSERT_TRUE(outbox_mark_refused(*store, seq, "e", "cap"));
  ASSERT_TRUE(outbox_revive_with_payload(*store, seq, "{}"));
  ASSERT_TRUE(outbox_revive_with_payload(*store, seq, "{}"));  // not dead any more: no change, still a notice
  // One notice for each of the four calls above, not merged into fewer. The two calls after this
  // loop, going on its way and scheduling a retry, publish nothing.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rx.try_recv().message, (Names{"outbox"})) << i;
  ASSERT_TRUE(outbox_mark_inflight(*store, seq));
  ASSERT_TRUE(outbox_schedule_retry(*store, seq, "e", 1));
  EXPECT_EQ(rx.try_recv().status, ChangeReceiver::Status::empty);

  store->arm_fault(StoreFaultMode::interrupt, 0);
  EXPECT_FALSE(outbox_mark_dead(*store, seq, "e"));
  EXPECT_EQ(rx.try_recv().status, ChangeReceiver::Status::empty);
}

TEST_F(OutboxTest, ColumnsEachStatusChangeWrites) {
  const std::int64_t a = insert(item("A"));
  const std::int64_t b = insert(item("B"));

  // Two retries in a row: attempts counts up from 0 to 2, while the error and the next attempt
  // time are simply replaced, leaving "503" and 9000.
  ASSERT_TRUE(outbox_schedule_retry(*store, a, "timeout", 5000));
  ASSERT_TRUE(outbox_schedule_retry(*store, a, "503", 9000));
  EXPECT_EQ(row(a), (Row{"pending", 2, "503", 9000, std::nullopt, R"({"n":1})", "create_order", "key-A",
                         "2024-07-15T09:00:00+00:00"}));
  ASSERT_TRUE(outbox_defer(*store, a, 12000));  // attempts and error stay
  EXPECT_EQ(std::get<1>(row(a)), 2);
  EXPECT_EQ(std::get<2>(row(a)), "503");
  EXPECT_EQ(std::get<3>(row(a)), 12000);

  // A refused capability survives mark_dead, revive_dead and the upsert; only revive_with_payload clears it.
  ASSERT_TRUE(outbox_mark_refused(*store, b, "forbidden", "orders.void"));
  ASSERT_TRUE(outbox_mark_dead(*store, b, "again"));
  EXPECT_EQ(std::get<4>(row(b)), "orders.void");
  EXPECT_EQ(std::get<2>(row(b)), "again");
  // The count is 1 because "B" is the only dead item; "A" is pending after its retries.
  ASSERT_EQ(outbox_revive_dead(*store).value(), 1u);
  EXPECT_EQ(row(b), (Row{"pending", 0, std::nullopt, 0, "orders.void", R"({"n":1})", "create_order", "key-B",
                         "2024-07-15T09:00:00+00:00"}));
  ASSERT_TRUE(outbox_mark_dead(*store, b, "x"));
  // The item is dead and was queued by "D1", so this upsert does refresh it, and the capability
  // still stays.
  ASSERT_TRUE(outbox_upsert(*store, item("B"), "D1"));
  EXPECT_EQ(std::get<4>(row(b)), "orders.void");
  ASSERT_TRUE(outbox_mark_dead(*store, b, "x"));
  ASSERT_TRUE(outbox_revive_with_payload(*store, b, R"({"fixed":true})"));
  EXPECT_EQ(row(b), (Row{"pending", 0, std::nullopt, 0, std::nullopt, R"({"fixed":true})", "create_order", "key-B",
                         "2024-07-15T09:00:00+00:00"}));

  // Acknowledgement: the server's id and the store clock's epoch milliseconds.
  clock.advance(2500ms);
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(outbox_mark_acked(locked, b, std::optional<std::string>("srv-9")));
    // The clock started at 1721034000000, which is 2024-07-15T09:00:00 UTC in epoch milliseconds,
    // and was advanced by 2500.
    EXPECT_EQ((locked.conn().query_one<std::optional<std::string>, std::optional<std::int64_t>>(
                   "SELECT server_id, synced_at FROM outbox WHERE seq=?1", b)
                   .value()),
              (std::tuple<std::optional<std::string>, std::optional<std::int64_t>>{"srv-9", 1721034002500}));
  }
  // Writes that match nothing succeed and count nothing.
  EXPECT_TRUE(outbox_mark_dead(*store, 999, "e"));
  // The result tells a caller whether anything was discarded: an unknown id is a success with the
  // value false, not an error.
  EXPECT_EQ(outbox_discard_dead(*store, "nope").value(), false);
  EXPECT_EQ(outbox_revive_dead_for_till(*store, "T9").value(), 0u);
}

TEST_F(OutboxTest, ReleaseUntriedTouchesOnlyDeferredItemsNeverTried) {
  const std::int64_t deferred = insert(item("A"));
  const std::int64_t tried = insert(item("B"));
  const std::int64_t ready = insert(item("C"));
  const std::int64_t dead = insert(item("D"));
  ASSERT_TRUE(outbox_defer(*store, deferred, 5000));
  ASSERT_TRUE(outbox_schedule_retry(*store, tried, "e", 5000));
  // Deferred before it is marked dead, because a deferral would put a dead item back to pending.
  // The time of 5000 survives mark_dead, so this item differs from the first in its status and not
  // in its wait.
  ASSERT_TRUE(outbox_defer(*store, dead, 5000));
  ASSERT_TRUE(outbox_mark_dead(*store, dead, "e"));
  // Counts the rows really changed: "C" has never been tried either, but its time is already 0, so
  // it is not counted.
  EXPECT_EQ(outbox_release_untried(*store).value(), 1u);
  EXPECT_EQ(std::get<3>(row(deferred)), 0);
  EXPECT_EQ(std::get<3>(row(tried)), 5000);
  EXPECT_EQ(std::get<3>(row(ready)), 0);
  EXPECT_EQ(std::get<3>(row(dead)), 5000);
}

TEST_F(OutboxTest, PurgeRemovesOnlyAcknowledgementsOlderThanTheCutoff) {
  const std::int64_t old_ack = insert(item("A"));
  const std::int64_t new_ack = insert(item("B"));
  const std::int64_t no_stamp = insert(item("C"));
  const std::int64_t old_dead = insert(item("D"));
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(outbox_mark_acked(locked.conn(), old_ack, std::nullopt, 1000));
    ASSERT_TRUE(outbox_mark_acked(locked.conn(), new_ack, std::nullopt, 3000));
    // Acknowledged but without a synced_at. In SQL a comparison with NULL is not true, so the item
    // is older than no cutoff and stays.
    ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET status='acked' WHERE seq=?1", no_stamp));
    // Has a synced_at well before the cutoff but is dead, so the time alone must not get an item
    // purged.
    ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET status='dead', synced_at=1 WHERE seq=?1", old_dead));
  }
  // The cutoff itself is excluded: with 3000, the item stamped 1000 goes and the one stamped 3000
  // stays.
  EXPECT_EQ(outbox_purge_acked_before(*store, 3000).value(), 1u);
  EXPECT_FALSE(status_of(old_ack));
  EXPECT_TRUE(status_of(new_ack));
  EXPECT_TRUE(status_of(no_stamp));
  EXPECT_TRUE(status_of(old_dead));
}

// Sign-out keeps every item the server has not confirmed, of every teller, and the keys of
// cleared items are never handed out again.
TEST_F(OutboxTest, ClearKeepsUnsentItemsOfEveryTeller) {
  auto other = item("B");
  other.user_id = "U2";
  auto nobody = item("C");
  nobody.user_id.reset();
  const std::int64_t a = insert(item("A"));
  const std::int64_t b = insert(other);
  const std::int64_t c = insert(nobody);
  const std::int64_t d = insert(item("D"));
  force(b, "inflight");
  force(c, "dead");
  force(d, "acked");
  ASSERT_TRUE(outbox_clear(*store));
  EXPECT_EQ(status_of(a), "pending");
  EXPECT_EQ(status_of(b), "inflight");
  EXPECT_EQ(status_of(c), "dead");
  EXPECT_FALSE(status_of(d));
  // "D" had the highest seq when it was cleared. A plain SQLite rowid is the largest one present
  // plus one, which would give that seq to "E"; a strictly greater seq shows that the table does
  // not reuse it.
  EXPECT_GT(insert(item("E")), d);
}

// A LAN peer refreshes only what it queued itself, under the same operation type.
TEST_F(OutboxTest, UpsertRefreshesOnlyThePeersOwnCommandOfTheSameType) {
  // The stored device, the stored status, the calling peer and the operation type together decide
  // whether the upsert changes the row. The refused cases each break one of those conditions.
  struct Case {
    const char* what;
    std::optional<std::string> stored_device;
    const char* stored_status;
    const char* peer;
    const char* op_type;
    bool refreshed;
  };
  const Case cases[] = {
      {"own pending item", "D1", "pending", "D1", "create_order", true},
      {"own dead item", "D1", "dead", "D1", "create_order", true},
      {"own inflight item", "D1", "inflight", "D1", "create_order", false},
      {"own acked item", "D1", "acked", "D1", "create_order", false},
      {"another terminal's item", "D1", "pending", "D2", "create_order", false},
      {"item of no known terminal", std::nullopt, "pending", "D1", "create_order", false},
      {"operation type changed", "D1", "pending", "D1", "void_order", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string id = "X" + std::to_string(n++);
    auto original = item(id);
    original.device_id = c.stored_device;
    const std::int64_t seq = insert(original);
    // Gives the row an attempt, an error and a later time, so a refresh has something to reset. It
    // comes before force because it sets the item to pending.
    ASSERT_TRUE(outbox_schedule_retry(*store, seq, "e", 7000));
    force(seq, c.stored_status);
    const Row before = row(seq);

    clock.advance(1s);
    auto update = item(id, c.op_type);
    update.payload = R"({"n":2})";
    update.idempotency_key = "key-2";
    update.event_at = "2024-07-15T12:00:00+03:00";
    update.till_id = "T-other";
    ASSERT_TRUE(outbox_upsert(*store, update, c.peer));

    if (c.refreshed) {
      EXPECT_EQ(row(seq), (Row{"pending", 0, std::nullopt, 0, std::nullopt, R"({"n":2})", "create_order", "key-2",
                               std::get<8>(before)}));
      auto locked = store->store_lock();
      // The event time follows the update while the till stays "T1": a refresh does not move a
      // command to another till.
      EXPECT_EQ((locked.conn().query_one<std::string, std::string>("SELECT event_at, till_id FROM outbox WHERE seq=?1", seq).value()),
                (std::tuple<std::string, std::string>{"2024-07-15T12:00:00+03:00", "T1"}));
    } else {
      EXPECT_EQ(row(seq), before);
    }
  }
  // A new id is queued as an insert would.
  ASSERT_TRUE(outbox_upsert(*store, item("NEW"), "D2"));
  auto locked = store->store_lock();
  // The peer was "D2", but the stored device is "D1", the one in the entry: the peer's name serves
  // for the check and is not written to the row.
  EXPECT_EQ(locked.conn().query_one<std::string>("SELECT device_id FROM outbox WHERE id='NEW'").value(), "D1");
}

TEST_F(OutboxTest, RowsReadBackWithEveryColumnOrFailOnAWrongStorageClass) {
  auto full = item("A");
  full.depends_on_seq = 7;
  const std::int64_t seq = insert(full);
  // Fills in the first six fields and leaves the rest empty, so the optional columns are read back
  // as NULL. The entry above covers the same columns with values.
  NewOutboxEntry bare{"B", "bump_kitchen", "kb", "{}", "t", {}, {}, {}, {}, {}, {}, {}};
  insert(bare);

  auto locked = store->store_lock();
  auto st = locked.conn().prepare("SELECT " + std::string(OUTBOX_COLS) + " FROM outbox ORDER BY seq").value();
  auto first = read_outbox_row(st).value();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (OutboxEntry{seq, "A", "create_order", "key-A", R"({"n":1})", "2024-07-15T11:59:00+03:00",
                                 "pending", 0, std::nullopt, std::nullopt, 7, 0, "U1", -250, "T1", "D1", "order",
                                 "O-A"}));
  auto second = read_outbox_row(st).value();
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (OutboxEntry{seq + 1, "B", "bump_kitchen", "kb", "{}", "t", "pending", 0, {}, {}, {}, 0, {}, {},
                                  {}, {}, {}, {}}));
  // The end of the rows is a success holding no entry, which lets a reading loop tell it from a
  // failure.
  EXPECT_EQ(read_outbox_row(st).value(), std::nullopt);

  // SQLite keeps text that is no number as text even in an integer column, so the update succeeds
  // and the wrong type comes to light when the row is read.
  ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET attempts='many' WHERE seq=?1", seq));
  auto again = locked.conn().prepare("SELECT " + std::string(OUTBOX_COLS) + " FROM outbox ORDER BY seq").value();
  auto bad = read_outbox_row(again);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().display().starts_with("internal: db: ")) << bad.error().display();
}

// The order of the names is part of the expectation. A type with no views of its own and an
// unknown type both give "outbox" alone, so an unlisted type is not an error.
TEST(OpViewsTest, OutboxFirstThenTheViewsOfTheType) {
  EXPECT_EQ(views_for_op_type("create_order"), (Names{"outbox", "orders", "tills"}));
  EXPECT_EQ(views_for_op_type("refund_order"), (Names{"outbox", "refunds", "orders", "tills"}));
  EXPECT_EQ(views_for_op_type("cash_movement"), (Names{"outbox", "cash_movements", "tills"}));
  EXPECT_EQ(views_for_op_type("open_till"), (Names{"outbox", "tills"}));
  EXPECT_EQ(views_for_op_type("spot_report_view"), (Names{"outbox", "tills"}));
  EXPECT_EQ(views_for_op_type("lan_mirror"), (Names{"outbox", "open_tickets", "kitchen", "floor", "orders", "tills",
                                                    "cash_movements", "refunds"}));
  EXPECT_EQ(views_for_op_type("create_customer"), (Names{"outbox"}));
  EXPECT_EQ(views_for_op_type("no_such_type"), (Names{"outbox"}));
}

}  // namespace
}  // namespace velto::store
