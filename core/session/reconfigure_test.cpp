/*
 * Checks two reads around the wipe on real SQLite connections: whether the database has a sequence
 * table, and which kv pairs are kept.
 */
#include "core/session/reconfigure.h"

#include "core/schema/migrate.h"
#include <gtest/gtest.h>

#include <algorithm>

#include "testing/manual_clock.h"

namespace velto::session {
namespace {

class WipeStatementsTest : public ::testing::Test {
 protected:
  // Must stay declared before the store: members are built in this order, and opening the store
  // takes the clock.
  testing::ManualClock clock;
  std::shared_ptr<store::Store> store = schema::open_store("", clock).value();
};

TEST_F(WipeStatementsTest, SequenceTableCount) {
  // SQLite creates sqlite_sequence only once a table uses AUTOINCREMENT; a plain INTEGER PRIMARY
  // KEY leaves the count at 0.
  auto plain = sqlite::Connection::open("", sqlite::OpenMode::read_write_create).value();
  ASSERT_TRUE(plain.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, x TEXT)"));
  EXPECT_EQ(sqlite_sequence_count(plain).value(), 0);
  auto locked = store->store_lock();  // the outbox uses AUTOINCREMENT
  EXPECT_EQ(sqlite_sequence_count(locked.conn()).value(), 1);
}

TEST_F(WipeStatementsTest, KeptPairsAreTheOneTimeMarkers) {
  auto locked = store->store_lock();
  auto& conn = locked.conn();
  // Clearing kv first keeps rows from opening the store out of the exact comparison. 'migration'
  // lacks the colon and 'cart:lines' the prefix, so both drop out, while 'MIGR:upper' shows that
  // case is ignored.
  ASSERT_TRUE(conn.exec(R"sql(
    DELETE FROM kv;
    INSERT INTO kv (k, v, updated_at) VALUES
      ('migr:tills_v1', 'done', 't'), ('migr:other', 'done', 't'), ('store:auto_vacuum_migrated', '1', 't'),
      ('cart:lines', '[]', 't'), ('migration', 'x', 't'), ('MIGR:upper', 'done', 't');
  )sql"));
  auto st = conn.prepare(kKeptPairsSql).value();
  auto pairs = collect_kept_pairs(st).value();
  // Sorting frees the check from the query's row order; upper case sorts first in byte order.
  std::sort(pairs.begin(), pairs.end());
  EXPECT_EQ(pairs, (std::vector<store::KvPair>{{"MIGR:upper", "done"},
                                               {"migr:other", "done"},
                                               {"migr:tills_v1", "done"},
                                               {"store:auto_vacuum_migrated", "1"}}));

  // A value of the wrong storage class ends the collection.
  auto broken = sqlite::Connection::open("", sqlite::OpenMode::read_write_create).value();
  // The columns have no declared type, so 5 stays an integer; a TEXT column would turn it into '5'
  // and nothing would fail.
  ASSERT_TRUE(broken.exec("CREATE TABLE kv (k, v); INSERT INTO kv VALUES ('migr:a', 'x'), ('migr:b', 5);"));
  auto st2 = broken.prepare(kKeptPairsSql).value();
  auto r = collect_kept_pairs(st2);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().detail.starts_with("db: ")) << r.error().detail;
}

}  // namespace
}  // namespace velto::session
