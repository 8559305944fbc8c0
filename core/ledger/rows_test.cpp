/*
 * Checks the ledger's key choice, cursor parsing, row bookkeeping and per-till counts. The two
 * plain tests call pure functions, while the fixture tests run against a store. Those seed rows
 * through ledger_upsert inside in_tx, then set acked, srv_seq and ack_seq with direct SQL, because
 * the counts depend on combinations of these three columns. Results are read back through the
 * ledger functions, or through fixture helpers where a raw column matters. Where a test needs a
 * connection of its own, it takes the store lock after its setup writes.
 */
#include "core/ledger/rows.h"

#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/writer.h"

namespace velto::ledger {
namespace {

using test::j;

// The key field depends on the type: orders use idempotency_key, refunds and cash movements use
// client_ref, and tills and unknown types use id alone. A preferred field that is empty, null or
// not text falls back to id. With no usable id either, or a record that is not an object, there is
// no key.
TEST(LedgerClientKey, FieldByTypeThenId) {
  struct Case {
    std::string_view type;
    std::string_view record;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {kOrder, R"({"idempotency_key":"K","id":"S"})", "K"},
      {kOrder, R"({"idempotency_key":"","id":"S"})", "S"},
      {kOrder, R"({"idempotency_key":""})", std::nullopt},
      {kOrder, R"({"idempotency_key":7,"id":"S"})", "S"},
      {kOrder, R"({"client_ref":"C","id":"S"})", "S"},
      {kRefund, R"({"client_ref":"C","id":"S"})", "C"},
      {kCashMovement, R"({"client_ref":null,"id":"S"})", "S"},
      {kTill, R"({"client_ref":"C","id":"T"})", "T"},
      {kTill, R"({"id":{}})", std::nullopt},
      {"staff_drink", R"({"client_ref":"C","id":"D"})", "D"},
      {kOrder, R"([1,2])", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ledger_client_key(c.type, j(c.record)), c.key) << c.type << " " << c.record;
  }
  // The lookup gives the table and its key column. It is case-sensitive, so "Order" names no
  // table.
  EXPECT_EQ(ledger_table_for("order"), (LedgerTableName{"ledger_orders", "okey"}));
  EXPECT_EQ(ledger_table_for("Order"), std::nullopt);
}

// The whole text must be a signed decimal that fits 64 bits. Anything else reads as 0 and is
// neither cut short nor clamped: "12a" is not 12, and 9223372036854775808, one above the maximum,
// is 0, while the minimum value still parses.
TEST(LedgerSyncCursor, SignedDecimalOrZero) {
  EXPECT_EQ(parse_sync_cursor("42"), 42);
  EXPECT_EQ(parse_sync_cursor("-5"), -5);
  EXPECT_EQ(parse_sync_cursor("+7"), 7);
  EXPECT_EQ(parse_sync_cursor("-9223372036854775808"), INT64_MIN);
  for (std::string_view bad : {"", "-", "abc", "12a", " 1", "1.0", "99999999999999999999", "9223372036854775808"}) {
    EXPECT_EQ(parse_sync_cursor(bad), 0) << bad;
  }
}

class LedgerRowsTest : public test::LedgerFixture {
 protected:
  // The key is passed separately and not taken from the record, so callers keep the two in step. A
  // failed ASSERT_TRUE ends only this helper; the calling test goes on.
  void write(std::string_view type, std::string_view key, std::string_view record,
             LedgerWriteOrigin origin = LedgerWriteOrigin::Local()) {
    ASSERT_TRUE(in_tx([&](LedgerConn db) { return ledger_upsert(db, type, key, j(record), origin); }));
  }
};

TEST_F(LedgerRowsTest, DamagedTextReadsAsNullRecordWithoutServerCopy) {
  write(kOrder, "K", R"({"idempotency_key":"K"})");
  // Both texts are made unparsable while the other columns stay valid, and acked=2 shows that a
  // nonzero value other than 1 also reads as true.
  exec("UPDATE ledger_orders SET raw='{broken', srv_raw='also broken', srv_seq=3, acked=2 WHERE okey='K'");
  const auto row = get(kOrder, "K");
  ASSERT_TRUE(row);
  // Damage to one text does not fail the read: raw becomes a null record, srv_raw counts as
  // absent, and the sequence, origin and flag still come through.
  EXPECT_TRUE(row->raw.is_null());
  EXPECT_FALSE(row->srv_raw);
  EXPECT_EQ(row->srv_seq, 3);
  EXPECT_EQ(row->origin, "local");
  EXPECT_TRUE(row->acked);
  EXPECT_FALSE(get(kOrder, "missing"));
  EXPECT_FALSE(get("staff_drink", "K"));
}

TEST_F(LedgerRowsTest, BookkeepingUpdatesTouchOnlyTheRowsTheyMayTouch) {
  write(kOrder, "A", R"({"idempotency_key":"A"})");
  write(kOrder, "B", R"({"idempotency_key":"B"})");
  write(kOrder, "C", R"({"idempotency_key":"C"})");
  // Each row blocks the update for a different reason: A already has a higher ack_seq, B keeps
  // acked unset, and C has a srv_seq.
  exec("UPDATE ledger_orders SET acked=1, ack_seq=9 WHERE okey='A';"
       "UPDATE ledger_orders SET acked=1, srv_seq=4 WHERE okey='C'");
  ASSERT_TRUE(in_tx([&](LedgerConn db) -> Result<void> {
    if (auto r = ledger_set_ack_seq(db, kOrder, "A", 5); !r) return r;   // never lowered
    if (auto r = ledger_set_ack_seq(db, kOrder, "B", 5); !r) return r;   // not acknowledged
    if (auto r = ledger_set_ack_seq(db, kOrder, "C", 5); !r) return r;   // already seen in the feed
    // A type without a ledger table is a successful no-op; an error here would fail the whole
    // transaction and the assertion around it.
    if (auto r = ledger_set_ack_seq(db, "staff_drink", "A", 5); !r) return r;
    return ledger_set_server_copy(db, kOrder, "C", j(R"({"id":"S","b":1,"a":2})"), 0);
  }));
  // In the book tuple, element 1 is srv_seq and element 3 is ack_seq.
  EXPECT_EQ(std::get<3>(book(kOrder, "A")), 9);
  EXPECT_EQ(std::get<3>(book(kOrder, "B")), std::nullopt);
  EXPECT_EQ(std::get<3>(book(kOrder, "C")), std::nullopt);
  // Sequence 0 keeps the stored sequence; the copy is compact with keys in byte order.
  EXPECT_EQ(std::get<1>(book(kOrder, "C")), 4);
  EXPECT_EQ(one<std::string>("SELECT srv_raw FROM ledger_orders WHERE okey='C'"), R"({"a":2,"b":1,"id":"S"})");
}

TEST_F(LedgerRowsTest, LookupsByKeyServerIdAndOutbox) {
  // The row is stored under "K" while its id is "S1", so an order can be found by either value and
  // both lead to the stored key. An empty text matches nothing.
  write(kOrder, "K", R"({"idempotency_key":"K","id":"S1"})", LedgerWriteOrigin::Server());
  EXPECT_EQ(find_ledger_order_key(*store, "K").value(), "K");
  EXPECT_EQ(find_ledger_order_key(*store, "S1").value(), "K");
  EXPECT_EQ(find_ledger_order_key(*store, "").value(), std::nullopt);

  // A dead entry has stopped being sent but still holds its entity; only the change to acked below
  // releases it.
  const auto dead = queue("i1", "void_order", "order", "K", "{}", "dead");
  // The lock lasts for one query and is dropped on return, so it is not held across the exec
  // between the two calls.
  auto holds = [&] {
    auto locked = store->store_lock();
    return outbox_holds_entity(ledger_conn(locked), kOrder, "K").value();
  };
  EXPECT_TRUE(holds());
  exec("UPDATE outbox SET status='acked' WHERE seq=" + std::to_string(dead));
  EXPECT_FALSE(holds());
}

TEST_F(LedgerRowsTest, TillCountsAndCursor) {
  for (const char* k : {"a", "b", "c", "d"}) {
    write(kOrder, k, std::string(R"({"till_id":"T","idempotency_key":")") + k + "\"}");
  }
  // The four rows sit around a cursor of 10: a is above it, b has no ack_seq, c is exactly on it
  // and d already has a srv_seq. The cursor of B2 is text that is not a number.
  exec("UPDATE ledger_orders SET acked=1, ack_seq=11 WHERE okey='a';"
       "UPDATE ledger_orders SET acked=1 WHERE okey='b';"
       "UPDATE ledger_orders SET acked=1, ack_seq=10 WHERE okey='c';"
       "UPDATE ledger_orders SET acked=1, srv_seq=3 WHERE okey='d';"
       "INSERT INTO kv(k, v, updated_at) VALUES('sync:next:B1', '10', 'x'), ('sync:next:B2', 'ten', 'x')");
  queue("o1", "create_order", "order", "a", "{}", "pending", "T");
  queue("o2", "close_till", "till", "T", "{}", "dead", "T");
  queue("o3", "open_till", "till", "T", "{}", "pending", "T");   // not a figure command
  queue("o4", "cash_movement", "cash_movement", "m", "{}", "acked", "T");
  auto locked = store->store_lock();
  const LedgerConn db = ledger_conn(locked);
  EXPECT_EQ(read_sync_cursor(db, "B1").value(), 10);
  // An unparsable cursor and a missing one both read as 0 without an error.
  EXPECT_EQ(read_sync_cursor(db, "B2").value(), 0);
  EXPECT_EQ(read_sync_cursor(db, "B3").value(), 0);
  // c drops out because 10 is not greater than 10, and d because its srv_seq is set.
  EXPECT_EQ(till_unconfirmed_counts(db, "T", 10).value(), 2);  // a (11 > 10) and b (no ack_seq)
  // The pending o1 and the dead o2 count; o4 is already acked.
  EXPECT_EQ(till_open_op_counts(db, "T").value(), 2);
}

// The count of a till's unconfirmed rows reads the small partial indexes alone, never the records
// (a till of 20,000 sales would otherwise be read whole under the store lock), and still counts
// what it counted: every table, the cursor against ack_seq, and no confirmed or other till's row.
TEST_F(LedgerRowsTest, TheUnconfirmedCountReadsOnlyItsIndexes) {
  write(kOrder, "o1", R"({"till_id":"T","idempotency_key":"o1"})");
  write(kOrder, "o2", R"({"till_id":"T","idempotency_key":"o2"})");
  write(kOrder, "o3", R"({"till_id":"U","idempotency_key":"o3"})");
  write(kCashMovement, "c1", R"({"till_id":"T","client_ref":"c1"})");
  write(kCashMovement, "c2", R"({"till_id":"T","client_ref":"c2"})");
  write(kRefund, "r1", R"({"till_id":"T","client_ref":"r1"})");
  write(kRefund, "r2", R"({"till_id":"T","client_ref":"r2"})");
  // The first statement has no WHERE, so all three orders become acked with ack_seq 20 before o2
  // is given its srv_seq.
  exec("UPDATE ledger_orders SET acked=1, ack_seq=20;"
       "UPDATE ledger_orders SET srv_seq=21 WHERE okey='o2';"
       "UPDATE ledger_cash SET acked=1, ack_seq=5 WHERE ckey='c1';"
       "UPDATE ledger_cash SET acked=1 WHERE ckey='c2';"
       "UPDATE ledger_refunds SET acked=1, ack_seq=30 WHERE rkey='r1'");
  auto locked = store->store_lock();
  const LedgerConn db = ledger_conn(locked);
  struct Case {
    std::int64_t cursor;
    std::int64_t count;
  };
  // o1 (ack 20), c1 (ack 5), c2 (no ack_seq), r1 (ack 30); o2 is confirmed, o3 another till's,
  // r2 not acknowledged.
  for (const Case c : {Case{0, 4}, Case{5, 3}, Case{20, 2}, Case{30, 1}, Case{INT64_MAX, 1}}) {
    // A row leaves the count once the cursor reaches its ack_seq: at 5, c1 goes and 3 remain. c2
    // has no ack_seq to compare, so it is still counted at INT64_MAX.
    EXPECT_EQ(till_unconfirmed_counts(db, "T", c.cursor).value(), c.count) << c.cursor;
  }
  // SQLite returns four columns for each plan step, and the readable description is the last.
  auto plan = locked.conn()
                  .query_all<std::int64_t, std::int64_t, std::int64_t, std::string>(
                      "EXPLAIN QUERY PLAN " + std::string(kTillUnconfirmedCountsSql), std::string("T"),
                      std::int64_t{0})
                  .value();
  std::vector<std::string> reads;
  for (const auto& step : plan) {
    const std::string& detail = std::get<3>(step);
    // Only steps that read a table or index are kept. "SCAN CONSTANT ROW" is SQLite's step for a
    // SELECT without a FROM and reads no rows.
    if (detail.starts_with("SEARCH") || (detail.starts_with("SCAN") && detail != "SCAN CONSTANT ROW")) {
      reads.push_back(detail);
    }
  }
  // COVERING INDEX means that SQLite answers from the index without visiting the table. The
  // comparison also fixes the number and order of the reads, so an added scan or a changed index
  // fails here.
  EXPECT_EQ(reads, (std::vector<std::string>{
                       "SEARCH ledger_orders USING COVERING INDEX ledger_orders_unconfirmed (till_id=? AND acked=? AND srv_seq=?)",
                       "SEARCH ledger_cash USING COVERING INDEX ledger_cash_unconfirmed (till_id=? AND acked=? AND srv_seq=?)",
                       "SEARCH ledger_refunds USING COVERING INDEX ledger_refunds_unconfirmed (till_id=? AND acked=? AND srv_seq=?)"}));
}

}  // namespace
}  // namespace velto::ledger
