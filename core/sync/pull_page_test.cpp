/*
 * Checks the page transaction, the prune and the checksum comparison, the first two against a real
 * store file or fixture store. The store tests pair two observations: what the tables hold
 * afterwards, and which change messages a subscriber received. Failure cases write something first
 * and then fail, so that a missing rollback would show up as a leftover row or a stray message.
 * The checksum test needs no store and compares maps directly.
 */
#include "core/sync/pull_page.h"

#include <gtest/gtest.h>

#include "core/ledger/ledger_test_fixture.h"
#include "core/schema/migrate.h"

namespace velto::sync {
namespace {

using ledger::test::LedgerFixture;
using store::ChangeReceiver;

// Every message the receiver holds now, in order.
std::vector<store::ChangeMessage> drain(ChangeReceiver& rx) {
  std::vector<store::ChangeMessage> out;
  // Receiving consumes the messages, so a second drain shows just what was published in between.
  // The loop stops at the first status other than a message.
  for (auto r = rx.try_recv(); r.status == ChangeReceiver::Status::message; r = rx.try_recv()) {
    out.push_back(std::move(r.message));
  }
  return out;
}

// Subscribes while the fixture is being constructed, so a test's own setup may leave messages in
// rx; a test that cares drains them before the step it checks.
class PullPageTest : public LedgerFixture {
 protected:
  // The base class is constructed before this member, so store already exists when the initializer
  // uses it.
  ChangeReceiver rx = store->store_subscribe_changes();

  // A body that writes one kv entry and names two views (one of them twice).
  static Result<std::uint32_t> write_kv(const store::StoreLock& locked, std::int64_t now_ms,
                                        std::vector<std::string>& views, bool then_fail) {
    // The row is written before the optional failure, which gives the rollback something to undo.
    if (auto r = locked.conn().execute("INSERT INTO kv(k, v, updated_at) VALUES('page', ?1, 'x')", now_ms); !r) {
      return fail(sqlite::to_velto_error(r.error()));
    }
    // Unsorted and with a duplicate on purpose: the published message is expected to hold "floor"
    // and "orders", once each.
    views = {"orders", "floor", "orders"};
    // The views are already named at this point, so a failing page also shows that they are
    // dropped along with the rows.
    if (then_fail) return fail(VeltoError::validation("page", "refused"));
    return 3u;
  }
};

// Covers the three open states, an acked item, and items lacking an id or a type. Of six queued
// items, a, b and c count as open pairs.
TEST_F(PullPageTest, OpenEntitiesAreThePairsOfOpenItems) {
  queue("a", "void_order", "order", "o1", "{}", "pending");
  queue("b", "void_order", "order", "o2", "{}", "inflight");
  queue("c", "open_ticket", "open_ticket", "t1", "{}", "dead");
  queue("d", "void_order", "order", "o3", "{}", "acked");
  queue("e", "void_order", "order", "", "{}", "pending");
  // The item is queued with an empty id and then set to NULL, so the later check on ("order", "")
  // shows that a NULL id does not turn into an empty one.
  exec("UPDATE outbox SET entity_id=NULL WHERE id='e'");
  queue("f", "void_order", "order", "o4", "{}", "pending");
  exec("UPDATE outbox SET entity_type=NULL WHERE id='f'");

  auto set = open_outbox_entities(*store);
  ASSERT_TRUE(set.has_value()) << set.error().display();
  EXPECT_EQ(set->size(), 3u);
  EXPECT_TRUE(set->contains("order", "o1"));
  EXPECT_TRUE(set->contains("order", "o2"));
  EXPECT_TRUE(set->contains("open_ticket", "t1"));
  EXPECT_FALSE(set->contains("order", "o3"));
  EXPECT_FALSE(set->contains("order", "o4"));
  EXPECT_FALSE(set->contains("order", ""));
  // The pair is the key, not its concatenation.
  EXPECT_FALSE(set->contains("ord", "ero1"));
}

// Fails the read in two ways, on a row's value and on the statement itself, since either one,
// taken as "nothing is queued", would let a page overwrite held rows.
TEST_F(PullPageTest, AFailedOutboxReadIsAnErrorNotAnEmptySet) {
  queue("a", "void_order", "order", "o1", "{}", "pending");
  exec("UPDATE outbox SET entity_id=X'00' WHERE id='a'");  // a row the reader refuses
  auto broken = open_outbox_entities(*store);
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().kind, ErrorKind::internal);

  // A store that cannot run the statement at all fails the same way.
  exec("ALTER TABLE outbox RENAME TO outbox_gone");
  auto missing = open_outbox_entities(*store);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().detail.starts_with("db: ")) << missing.error().detail;
}

// The body stores the time it was handed, which lets the test see both the commit and the clock
// value passed in.
TEST_F(PullPageTest, APageCommitsThenPublishesItsViewsOnce) {
  // The clock is set in nanoseconds and the body receives milliseconds: 1'720'000'000'123'000'000
  // becomes 1'720'000'000'123.
  clock.set_wall(1'720'000'000'123'000'000);
  auto n = apply_pull_page_tx(*store, [](const store::StoreLock& l, std::int64_t now, std::vector<std::string>& v) {
    return write_kv(l, now, v, false);
  });
  ASSERT_TRUE(n.has_value()) << n.error().display();
  EXPECT_EQ(*n, 3u);
  EXPECT_EQ(count("SELECT CAST(v AS INTEGER) FROM kv WHERE k='page'"), 1'720'000'000'123);
  // One message for the whole page, although the body named three views.
  EXPECT_EQ(drain(rx), (std::vector<store::ChangeMessage>{{"floor", "orders"}}));
}

// The body inserts its row and names its views before it refuses, so both the row and the message
// have to vanish.
TEST_F(PullPageTest, AFailingPageLeavesAndPublishesNothing) {
  auto n = apply_pull_page_tx(*store, [](const store::StoreLock& l, std::int64_t now, std::vector<std::string>& v) {
    return write_kv(l, now, v, true);
  });
  ASSERT_FALSE(n.has_value());
  // The body's own error comes back unchanged, without the "db: " prefix used for store failures.
  EXPECT_EQ(n.error(), VeltoError::validation("page", "refused"));
  EXPECT_EQ(count("SELECT count(*) FROM kv WHERE k='page'"), 0);
  EXPECT_TRUE(drain(rx).empty());
  // The next transaction starts cleanly.
  EXPECT_TRUE(apply_pull_page_tx(*store, [](const store::StoreLock& l, std::int64_t now, std::vector<std::string>& v) {
                return write_kv(l, now, v, false);
              }).has_value());
  // Exactly one row: the second page's insert, with nothing left from the refused one.
  EXPECT_EQ(count("SELECT count(*) FROM kv WHERE k='page'"), 1);
}

TEST_F(PullPageTest, AStoreOfANewerBuildRefusesPagesBeforeLocking) {
  const std::string path = dir.file("newer.db");
  {
    // The inner scope closes this connection before open_store opens the same file.
    auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_write_create).value();
    ASSERT_TRUE(
        c.exec("CREATE TABLE kv (k TEXT PRIMARY KEY, v TEXT NOT NULL, updated_at TEXT NOT NULL);"
               "PRAGMA user_version = 99;"));
  }
  // The file's user_version of 99 is what makes the store report a future schema.
  auto newer = schema::open_store(path, clock).value();
  ASSERT_TRUE(newer->future_schema());
  auto newer_rx = newer->store_subscribe_changes();
  // Keeping the lock for the whole call proves the order: the schema check must return before the
  // transaction tries to take the lock.
  auto held = newer->store_lock();  // a body that locked would abort here
  bool ran = false;
  // The body would set the flag and publish "*", so either trace would reveal that it had run.
  auto n = apply_pull_page_tx(*newer, [&](const store::StoreLock&, std::int64_t, std::vector<std::string>& v) {
    ran = true;
    v.push_back("*");
    return Result<std::uint32_t>(1u);
  });
  ASSERT_FALSE(n.has_value());
  EXPECT_EQ(n.error(), VeltoError::internal("local store was written by a newer build; sync apply is off"));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(drain(newer_rx).empty());
}

// Each row differs from a deletable one in a single respect where possible, so a survivor points
// at the condition that kept it. The prune runs for branch B1 up to position 7.
TEST_F(PullPageTest, ThePruneDeletesPassedPeerRowsExceptThoseQueuedCommandsHold) {
  exec(R"(
    INSERT INTO sync_rows(type, id, branch_id, seq, data, peer_seq) VALUES
      ('open_ticket', 'gone', 'B1', 0, '{}', 5),      -- passed: deleted
      ('open_ticket', 'at', 'B1', 0, '{}', 7),        -- peer_seq = upto: deleted
      ('open_ticket', 'ahead', 'B1', 0, '{}', 8),     -- not passed yet
      ('open_ticket', 'server', 'B1', 3, '{}', NULL), -- a server row
      ('open_ticket', 'seq', 'B1', 4, '{}', 2),       -- seq not 0
      ('open_ticket', 'other', 'B2', 0, '{}', 1),     -- another branch
      ('open_ticket', 'pending', 'B1', 0, '{}', 1),
      ('open_ticket', 'inflight', 'B1', 0, '{}', 1),
      ('open_ticket', 'dead', 'B1', 0, '{}', 1),
      ('open_ticket', 'acked', 'B1', 0, '{}', 1);     -- its command was acked: deleted
    INSERT INTO ledger_tills(id, branch_id, teller_id, status, opened_at, raw, origin, srv_seq, peer_seq, local_updated_at) VALUES
      ('T1', 'B1', 'u', 'open', '2024-07-15T08:00:00Z', '{}', 'local', 0, NULL, 0),
      ('T2', 'B1', 'u', 'open', '2024-07-15T08:00:00Z', '{}', 'peer', 0, 3, 0),
      ('T3', 'B2', 'u', 'open', '2024-07-15T08:00:00Z', '{}', 'peer', 0, 3, 0);
    INSERT INTO ledger_orders(okey, branch_id, till_id, status, payment_method, created_at, raw, origin, srv_seq, peer_seq, local_updated_at) VALUES
      ('O1', 'B1', 'T1', 'completed', 'cash', '2024-07-15T08:00:00Z', '{}', 'peer', 0, 2, 0),
      ('O2', 'B1', 'T1', 'completed', 'cash', '2024-07-15T08:00:00Z', '{}', 'peer', 9, 2, 0),
      ('O3', 'B1', 'T1', 'completed', 'cash', '2024-07-15T08:00:00Z', '{}', 'peer', 0, 2, 0);
    INSERT INTO ledger_cash(ckey, till_id, amount, kind, created_at, raw, origin, srv_seq, peer_seq, local_updated_at) VALUES
      ('C1', 'T1', 5, 'pay_in', '2024-07-15T08:00:00Z', '{}', 'peer', 0, 1, 0),
      ('C2', 'T3', 5, 'pay_in', '2024-07-15T08:00:00Z', '{}', 'peer', 0, 1, 0);
    INSERT INTO ledger_refunds(rkey, order_id, till_id, amount, method, is_cash, issued_at, raw, origin, srv_seq, peer_seq, local_updated_at) VALUES
      ('R1', 'O1', 'T2', 5, 'cash', 1, '2024-07-15T08:00:00Z', '{}', 'peer', 0, 1, 0),
      ('R2', 'O1', 'T2', 5, 'cash', 1, '2024-07-15T08:00:00Z', '{}', 'local', 0, 1, 0);
  )");
  queue("q1", "open_ticket", "open_ticket", "pending", "{}", "pending");
  queue("q2", "open_ticket", "open_ticket", "inflight", "{}", "inflight");
  queue("q3", "open_ticket", "open_ticket", "dead", "{}", "dead");
  queue("q4", "open_ticket", "open_ticket", "acked", "{}", "acked");
  // O3 matches O1 in every column the prune looks at; this queued command is the sole reason it
  // survives.
  queue("q5", "void_order", "order", "O3", "{}", "pending");
  // Discards whatever the setup published, so that the later drain shows the prune's message
  // alone.
  drain(rx);

  auto n = prune_peer_rows_tx(*store, "B1", 7);
  ASSERT_TRUE(n.has_value()) << n.error().display();
  EXPECT_EQ(*n, 3u + 1 + 1 + 1 + 1);  // sync rows gone, at, acked; O1; C1; R1; T2 (after its refund)
  // Takes the store lock for one query and releases it on return, so it must not be called while
  // the test holds the lock.
  auto ids = [&](std::string_view sql) {
    std::string out;
    auto locked = store->store_lock();
    auto rows = locked.conn().query_all<std::string>(sql).value();
    for (const auto& id : rows) out += (out.empty() ? "" : ",") + id;
    return out;
  };
  // "ahead" stays because 8 is past 7, "server" and "seq" because their seq is not 0, "other"
  // because of its branch, and the remaining three because open items name them.
  EXPECT_EQ(ids("SELECT id FROM sync_rows ORDER BY id"), "ahead,dead,inflight,other,pending,seq,server");
  // O2 is kept by its srv_seq of 9, O3 by its queued command.
  EXPECT_EQ(ids("SELECT okey FROM ledger_orders ORDER BY okey"), "O2,O3");
  // C2 hangs on T3, a till of branch B2, so the till subquery does not reach it.
  EXPECT_EQ(ids("SELECT ckey FROM ledger_cash ORDER BY ckey"), "C2");
  // R1 could be found only while its till T2 still existed, which checks that refunds go before
  // tills. R2 stays because its origin is local.
  EXPECT_EQ(ids("SELECT rkey FROM ledger_refunds ORDER BY rkey"), "R2");
  EXPECT_EQ(ids("SELECT id FROM ledger_tills ORDER BY id"), "T1,T3");
  // Seven deletions over five tables still give a single "*".
  EXPECT_EQ(drain(rx), (std::vector<store::ChangeMessage>{{"*"}}));

  // Nothing left to prune: nothing is published.
  EXPECT_EQ(prune_peer_rows_tx(*store, "B1", 7).value(), 0u);
  EXPECT_TRUE(drain(rx).empty());
}

// The sync_rows statement succeeds before a later one fails, so the surviving row shows that the
// whole prune is one transaction.
TEST_F(PullPageTest, AFailingPruneLeavesEveryTableAsItWas) {
  exec(
      "INSERT INTO sync_rows(type, id, branch_id, seq, data, peer_seq) VALUES ('open_ticket', 'gone', 'B1', 0, '{}', "
      "1)");
  // Sync rows, orders and cash movements are handled before refunds, so three statements have run
  // by the time this one is missing its table.
  exec("ALTER TABLE ledger_refunds RENAME TO refunds_gone");  // the fourth statement fails
  auto n = prune_peer_rows_tx(*store, "B1", 7);
  ASSERT_FALSE(n.has_value());
  EXPECT_TRUE(n.error().detail.starts_with("db: ")) << n.error().detail;
  EXPECT_EQ(count("SELECT count(*) FROM sync_rows"), 1);
  EXPECT_TRUE(drain(rx).empty());
}

// Each server entry stands for one way two sides can agree or differ. "order" differs locally as
// well and is still skipped, and "only_here" has no server entry to be compared with.
TEST(ChecksumTest, TypesToRepair) {
  using api::TypeChecksum;
  const std::map<std::string, TypeChecksum> server = {
      {"customer", {"aa", 3}},     // same on both sides
      {"discount", {"aa", 3}},     // same digest, other count
      {"floor_table", {"bb", 2}},  // other digest
      {"menu_item", {"cc", 0}},    // none here, none there
      {"teller", {"dd", 4}},       // none here
      {"negative", {"ee", -1}},    // none here, a count all the same
      {"order", {"x", 9}},         // ledger types are never repaired by type
      {"till", {"x", 9}},         {"refund", {"x", 9}}, {"staff_drink", {"x", 9}}, {"cash_movement", {"x", 9}},
  };
  const std::map<std::string, TypeChecksum> local = {
      {"customer", {"aa", 3}}, {"discount", {"aa", 4}},  {"floor_table", {"b0", 2}},
      {"order", {"y", 1}},     {"only_here", {"zz", 5}},
  };
  // The result follows the map's key order, not the order in which the entries are written above.
  EXPECT_EQ(types_to_repair(server, local),
            (std::vector<std::string>{"discount", "floor_table", "negative", "teller"}));
  EXPECT_TRUE(types_to_repair({}, local).empty());
  // A page without checksums asks for no repair, even though local records exist.
  EXPECT_TRUE(types_to_repair(page_checksums_by_type(std::nullopt), local).empty());
  EXPECT_EQ(page_checksums_by_type(server), server);
}

}  // namespace
}  // namespace velto::sync
