/*
 * Runs the readers and the upsert against a store that each test opens for itself. The upsert
 * tests are tables of cases: clear the tables, lay down the earlier state, make one write, then
 * read the row back with plain SQL so that the check does not depend on the readers under test.
 * The store lock must not be taken twice, so the exec helper and the readers are called only while
 * the test holds no lock of its own.
 */
#include "core/store/sync_rows.h"

#include <gtest/gtest.h>

#include "core/schema/migrate.h"
#include "core/store/store.h"
#include "testing/manual_clock.h"

namespace velto::store {
namespace {

class SyncRowsTest : public ::testing::Test {
 protected:
  // Declared before the store, which is opened with it: members are built in this order and
  // destroyed in reverse.
  testing::ManualClock clock;
  std::shared_ptr<Store> store = schema::open_store("", clock).value();

  // Takes the store lock for the one call. A failed ASSERT leaves only this helper, so the test
  // itself would carry on.
  void exec(std::string_view sql) {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec(sql));
  }
};

TEST_F(SyncRowsTest, ReadsTheBranchsRowsOfOneTypeInIdOrderSkippingDataThatIsNotJson) {
  // 'b' goes in before 'a', so the expected order can only come from the sort by id. Of the
  // others, 'c' does not parse, 'd' is in another branch and 'e' has another type.
  exec(R"sql(INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES
    ('open_ticket', 'b', 'B1', 1, '{"n":2}'),
    ('open_ticket', 'a', 'B1', 2, '{"n":1}'),
    ('open_ticket', 'c', 'B1', 3, 'not json'),
    ('open_ticket', 'd', 'B2', 4, '{"n":9}'),
    ('customer', 'e', 'B1', 5, '{"n":8}'))sql");

  std::vector<std::string> texts;
  for (const auto& v : sync_rows_read_type(*store, "B1", "open_ticket")) texts.push_back(json::to_string(v));
  EXPECT_EQ(texts, (std::vector<std::string>{R"({"n":1})", R"({"n":2})"}));
  // A branch without rows is a success with an empty list, not an error.
  EXPECT_TRUE(sync_rows_of_type(*store, "B3", "open_ticket").value().empty());

  // One row by id: only that branch's and type's, none for data that is not JSON.
  EXPECT_EQ(json::to_string(sync_row_by_id(*store, "B1", "open_ticket", "a").value().value()), R"({"n":1})");
  EXPECT_EQ(sync_row_by_id(*store, "B1", "open_ticket", "c").value(), std::nullopt);
  // 'd' and 'e' do exist, so these two fail if the branch or the type is dropped from the lookup.
  EXPECT_EQ(sync_row_by_id(*store, "B1", "open_ticket", "d").value(), std::nullopt);
  EXPECT_EQ(sync_row_by_id(*store, "B1", "open_ticket", "e").value(), std::nullopt);

  // Several ids in one read: each as the one-row read gives it, in the order asked, a repeat too.
  const std::string_view ids[] = {"b", "c", "d", "a", "b"};
  std::vector<std::string> rows;
  const auto read = sync_rows_by_ids(*store, "B1", "open_ticket", ids);
  for (const auto& row : read.value()) {
    rows.push_back(row ? json::to_string(*row) : "none");
  }
  // The misses for 'c' and 'd' keep their places, and the second 'b' is answered again.
  EXPECT_EQ(rows, (std::vector<std::string>{R"({"n":2})", "none", "none", R"({"n":1})", R"({"n":2})"}));
}

TEST_F(SyncRowsTest, AFailedReadIsAnErrorInTheStrictFormsAndNoRowsInTheLenientOne) {
  exec("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES ('t', 'a', 'B1', 1, '{}')");
  // With the table gone under its old name the selects fail. The row inserted first shows that the
  // lenient reader's empty list comes from the failure and not from an empty table.
  exec("ALTER TABLE sync_rows RENAME TO gone");

  auto strict = sync_rows_of_type(*store, "B1", "t");
  ASSERT_FALSE(strict);
  EXPECT_TRUE(strict.error().detail.starts_with("db: ")) << strict.error().detail;
  EXPECT_TRUE(sync_rows_read_type(*store, "B1", "t").empty());
  EXPECT_TRUE(sync_row_by_id(*store, "B1", "t", "a").error().detail.starts_with("db: "));
  // The list needs an id in it, as an empty one returns before the database is touched.
  const std::string_view ids[] = {"a"};
  EXPECT_TRUE(sync_rows_by_ids(*store, "B1", "t", ids).error().detail.starts_with("db: "));
}

// One stored row (seq 5, local data, optionally a peer row), one write, what the row holds after.
TEST_F(SyncRowsTest, UpsertKeepsTheSequenceFromMovingBackAndHeldRowsKeepTheirData) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> stored_seq;  // none: no row yet
    bool peer = false;                       // the stored row is a peer row (seq 0, peer_seq 9)
    std::int64_t seq;
    bool held;
    bool written;
    std::optional<std::int64_t> seq_after;  // none: still no row
    const char* data_after;
    bool peer_seq_kept = false;
  };
  // The incoming data is the server text and the stored data the local one, so data_after tells
  // which side won. Against a stored 5, a 4 is refused, while a 5 is not below it and rewrites the
  // row.
  const Case cases[] = {
      {"new row", std::nullopt, false, 3, false, true, 3, R"({"v":"server"})"},
      {"newer", 5, false, 6, false, true, 6, R"({"v":"server"})"},
      {"equal rewrites", 5, false, 5, false, true, 5, R"({"v":"server"})"},
      {"older dropped", 5, false, 4, false, false, 5, R"({"v":"local"})"},
      {"held moves only seq", 5, false, 7, true, false, 7, R"({"v":"local"})"},
      {"held older writes nothing", 5, false, 4, true, false, 5, R"({"v":"local"})"},
      {"held absent not created", std::nullopt, false, 3, true, false, std::nullopt, ""},
      {"server over peer row", 0, true, 1, false, true, 1, R"({"v":"server"})"},
      {"held peer row keeps peer_seq", 0, true, 1, true, false, 1, R"({"v":"local"})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM sync_rows");
    if (c.stored_seq) {
      // This lock ends with the if block, before the next one is taken; holding both would abort.
      auto locked = store->store_lock();
      ASSERT_TRUE(locked.conn().execute(
          "INSERT INTO sync_rows(type,id,branch_id,seq,data,peer_seq) VALUES('open_ticket','T','B1',?1,?2,?3)",
          *c.stored_seq, std::string(R"({"v":"local"})"),
          c.peer ? std::optional<std::int64_t>(9) : std::optional<std::int64_t>()));
    }
    // Held for the write and the read back, and released at the end of the iteration, also on
    // continue, so that exec can take it in the next case.
    auto locked = store->store_lock();
    auto& conn = locked.conn();
    auto written =
        upsert_sync_row(conn, "B1", "open_ticket", "T", c.seq, json::parse(R"({"v":"server"})").value(), c.held);
    ASSERT_TRUE(written) << written.error().detail;
    EXPECT_EQ(*written, c.written);
    auto row =
        conn.query_optional<std::int64_t, std::string, std::optional<std::int64_t>>(
                "SELECT seq, data, peer_seq FROM sync_rows WHERE branch_id='B1' AND type='open_ticket' AND id='T'")
            .value();
    if (!c.seq_after) {
      EXPECT_FALSE(row);
      continue;
    }
    ASSERT_TRUE(row);
    EXPECT_EQ(std::get<0>(*row), *c.seq_after);
    EXPECT_EQ(std::get<1>(*row), c.data_after);
    // Checks only whether peer_seq is set: a written row has it cleared, and a held peer row still
    // carries its 9.
    EXPECT_EQ(std::get<2>(*row).has_value(), c.peer_seq_kept);
  }
}

// The server deleted the row at seq 10 (or a peer claimed it did); a copy of the row arrives
// afterwards. Only a copy at least as new as the server's deletion brings the row back.
TEST_F(SyncRowsTest, ACopyOlderThanTheServersDeletionDoesNotBringTheRowBack) {
  struct Case {
    const char* name;
    bool peer_tombstone;
    bool row_kept;  // the deletion found the row held, so it stayed with seq 7
    std::int64_t seq;
    bool held;
    bool written;
    std::optional<std::int64_t> seq_after;  // none: no row
  };
  // In the stale kept case, 8 is newer than the stored 7 but older than the deletion at 10, so the
  // row stays at 7. A 12 passes both checks, yet a held row takes only the sequence.
  const Case cases[] = {
      {"stale copy stays deleted", false, false, 8, false, false, std::nullopt},
      {"newer copy comes back", false, false, 12, false, true, 12},
      {"copy as new as the deletion", false, false, 10, false, true, 10},
      {"a peer's deletion holds no server copy back", true, false, 8, false, true, 8},
      {"kept row: a stale copy moves nothing", false, true, 8, true, false, 7},
      {"kept row: a newer copy moves its seq", false, true, 12, true, false, 12},
      {"kept row no longer held: a stale copy writes nothing", false, true, 8, false, false, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both tables are cleared, since a tombstone or row from the case before would change the
    // outcome.
    exec("DELETE FROM sync_rows; DELETE FROM sync_tombstones");
    auto locked = store->store_lock();
    auto& conn = locked.conn();
    // The deletion stands at 10 throughout; only the peer flag varies, and the upsert looks up
    // tombstones with peer 0 alone.
    ASSERT_TRUE(conn.execute(
        "INSERT INTO sync_tombstones(branch_id,type,id,seq,peer,recorded_at) VALUES('B1','customer','C',10,?1,0)",
        std::int64_t{c.peer_tombstone ? 1 : 0}));
    if (c.row_kept) {
      ASSERT_TRUE(conn.exec(
          R"sql(INSERT INTO sync_rows(type,id,branch_id,seq,data) VALUES('customer','C','B1',7,'{"v":"local"}'))sql"));
    }
    auto written = upsert_sync_row(conn, "B1", "customer", "C", c.seq, json::parse(R"({"v":"server"})").value(), c.held);
    ASSERT_TRUE(written) << written.error().detail;
    EXPECT_EQ(*written, c.written);
    auto seq_after =
        conn.query_optional<std::int64_t>("SELECT seq FROM sync_rows WHERE branch_id='B1' AND type='customer' AND id='C'")
            .value();
    // Comparing the optionals checks a missing row and a wrong sequence in one go.
    EXPECT_EQ(seq_after, c.seq_after);
    // Another branch's deletion of the same id holds nothing back.
    EXPECT_TRUE(upsert_sync_row(conn, "B2", "customer", "C", 8, json::parse("{}").value(), false).value());
  }
}

}  // namespace
}  // namespace velto::store
