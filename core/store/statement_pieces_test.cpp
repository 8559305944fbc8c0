/*
 * Runs the statement helpers against real SQLite databases. Tests that depend on the store's own
 * schema use the fixture's store, which is opened afresh for each test; the others use bare
 * connections with hand-made tables, where values of the wrong storage class can be planted.
 */
#include "core/store/statement_pieces.h"

#include <gtest/gtest.h>

#include "testing/manual_clock.h"

namespace velto {
namespace {

class StatementPiecesTest : public ::testing::Test {
 protected:
  // Declared before the store, which is opened with a reference to it: members are built in order
  // and destroyed in reverse, so the clock outlives the store.
  testing::ManualClock clock;
  std::shared_ptr<Store> store = store_open("", clock).value();
};

TEST_F(StatementPiecesTest, SequenceTableCount) {
  auto plain = sqlite::Connection::open("", sqlite::OpenMode::read_write_create).value();
  // INTEGER PRIMARY KEY without AUTOINCREMENT does not make SQLite create sqlite_sequence, so the
  // count stays 0.
  ASSERT_TRUE(plain.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, x TEXT)"));
  EXPECT_EQ(sqlite_sequence_count(plain).value(), 0);
  auto locked = store->store_lock();  // the outbox uses AUTOINCREMENT
  EXPECT_EQ(sqlite_sequence_count(locked.conn()).value(), 1);
}

TEST_F(StatementPiecesTest, KeptPairsAreTheOneTimeMarkers) {
  // Held to the end of the test because conn refers to the store's connection; taking the store
  // lock again on this thread would abort the process.
  auto locked = store->store_lock();
  auto& conn = locked.conn();
  // Opening the store already wrote a 'migr:tills_v1' row, which would collide with the insert on
  // the primary key if the table were not emptied first. 'migration' has no colon after "migr", so
  // the LIKE pattern passes it over.
  ASSERT_TRUE(conn.exec(R"sql(
    DELETE FROM kv;
    INSERT INTO kv (k, v, updated_at) VALUES
      ('migr:tills_v1', 'done', 't'), ('migr:other', 'done', 't'), ('store:auto_vacuum_migrated', '1', 't'),
      ('cart:lines', '[]', 't'), ('migration', 'x', 't'), ('MIGR:upper', 'done', 't');
  )sql"));
  auto st = conn.prepare(kKeptPairsSql).value();
  auto pairs = collect_kept_pairs(st).value();
  // The query has no ORDER BY, so the pairs are sorted before comparing; uppercase letters sort
  // ahead of lowercase ones, which puts 'MIGR:upper' first.
  std::sort(pairs.begin(), pairs.end());
  EXPECT_EQ(pairs, (std::vector<KvPair>{{"MIGR:upper", "done"},
                                        {"migr:other", "done"},
                                        {"migr:tills_v1", "done"},
                                        {"store:auto_vacuum_migrated", "1"}}));

  // A value of the wrong storage class ends the collection.
  auto broken = sqlite::Connection::open("", sqlite::OpenMode::read_write_create).value();
  // Columns declared without a type keep the integer 5 as an integer; a TEXT column would turn it
  // into '5' and the row would be read without error.
  ASSERT_TRUE(broken.exec("CREATE TABLE kv (k, v); INSERT INTO kv VALUES ('migr:a', 'x'), ('migr:b', 5);"));
  auto st2 = broken.prepare(kKeptPairsSql).value();
  auto r = collect_kept_pairs(st2);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().detail.starts_with("db: ")) << r.error().detail;
}

TEST_F(StatementPiecesTest, MetricRowsMapUntilTheEnd) {
  auto conn = sqlite::Connection::open("", sqlite::OpenMode::read_write_create).value();
  ASSERT_TRUE(conn.exec(R"sql(
    CREATE TABLE ledger_orders (okey, server_id, status, total_amount, created_at, raw, branch_id);
    INSERT INTO ledger_orders VALUES
      ('k1', 'S1', 'paid', 1250, '2024-07-15T09:00:00Z', '{"a":1}', 'B1'),
      ('k2', NULL, 'open', -5, '2024-07-15T10:00:00Z', '{}', 'B1'),
      ('k3', NULL, 'open', 1, 't', '{}', 'B2');
  )sql"));
  auto st = conn.prepare(kMetricsOrderRowsSql).value();
  ASSERT_TRUE(st.bind(1, "B1"));
  std::vector<MetricsOrderRow> rows;
  for (;;) {
    auto r = read_metric_row(st);
    ASSERT_TRUE(r) << r.error().display();
    if (!*r) break;
    rows.push_back(std::move(**r));
  }
  EXPECT_EQ(rows, (std::vector<MetricsOrderRow>{{"k1", "S1", "paid", 1250, "2024-07-15T09:00:00Z", R"({"a":1})"},
                                                {"k2", std::nullopt, "open", -5, "2024-07-15T10:00:00Z", "{}"}}));

  // Each entry spoils one column of an otherwise good row. In the second, C3 opens a two-byte
  // sequence that 28 cannot continue, and the CAST keeps the bytes as they are.
  const std::pair<const char*, const char*> broken[] = {
      {"UPDATE ledger_orders SET total_amount = NULL", "a NULL total"},
      {"UPDATE ledger_orders SET raw = CAST(X'C328' AS TEXT)", "text that is not UTF-8"},
      {"UPDATE ledger_orders SET status = NULL", "a NULL status"},
  };
  for (const auto& [sql, why] : broken) {
    // Starting each round from one good row leaves the update below as the only cause of a
    // failure.
    ASSERT_TRUE(conn.exec("DELETE FROM ledger_orders; INSERT INTO ledger_orders VALUES "
                          "('k1', 'S1', 'paid', 1, 't', '{}', 'B1')"));
    ASSERT_TRUE(conn.exec(sql));
    auto st3 = conn.prepare(kMetricsOrderRowsSql).value();
    ASSERT_TRUE(st3.bind(1, "B1"));
    auto r = read_metric_row(st3);
    ASSERT_FALSE(r) << why;
    EXPECT_TRUE(r.error().detail.starts_with("db: ")) << why;
  }
}

}  // namespace
}  // namespace velto
