/*
 * Closes tills through ledger_record_close_till and checks both halves of the write, the outbox
 * item and the till's row. The tests first put a till in place, as a local or a server row, then
 * close it in a separate transaction and compare the stored JSON text exactly. They cover local
 * and server rows, the cash difference, repeated commands, closes with no row to change, and the
 * rollback when the row write fails.
 */
#include "core/ledger/till_close.h"

#include "base/sqlite/transaction.h"
#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/local.h"
#include "core/ledger/writer.h"

namespace velto::ledger {
namespace {

using test::j;

// The default payload declares a count of 1, which no test passes as the counted cash, so a 1 on
// the row would show that the request's figure had been used. Without a till, both till_id and
// entity_id stay unset.
store::NewOutboxEntry close_item(std::string id, std::optional<std::string> till,
                                 std::string payload = R"({"request":{"closing_cash_declared":1}})") {
  store::NewOutboxEntry e;
  e.id = std::move(id);
  e.op_type = "close_till";
  // Copied from e.id because `id` has already been moved from. For the same reason `till` is
  // copied into till_id first and moved into entity_id last.
  e.idempotency_key = e.id;
  e.payload = std::move(payload);
  e.event_at = "2024-07-15T20:00:00Z";
  e.till_id = till;
  e.entity_type = "till";
  e.entity_id = std::move(till);
  return e;
}

class TillCloseTest : public test::LedgerFixture {
 protected:
  // Passes no expected cash, so rows closed through this helper carry no "cash_discrepancy".
  Result<std::int64_t> close(const store::NewOutboxEntry& item, std::string_view at, std::int64_t cash) {
    return in_tx([&](LedgerConn db) { return ledger_record_close_till(db, item, at, cash); });
  }
  // The row must exist, as the result of get is dereferenced unchecked. The text has its keys in
  // byte order, so the expected strings must be written that way.
  std::string raw(std::string_view key) { return json::to_string(get(kTill, key)->raw); }
  std::int64_t items() { return count("SELECT COUNT(*) FROM outbox WHERE op_type='close_till' AND status='pending'"); }
};

TEST_F(TillCloseTest, ALocalTillReadsClosedAtOnceAndStaysLocal) {
  store::NewOutboxEntry open;
  open.id = "o1";
  open.op_type = "open_till";
  open.idempotency_key = "o1";
  open.payload = "{}";
  open.event_at = "2024-07-15T08:00:00Z";
  open.entity_type = "till";
  open.entity_id = "T";
  ASSERT_TRUE(in_tx([&](LedgerConn db) {
    return ledger_append_local_till(db, open, j(R"({"id":"T","status":"open","opening_cash":5000})"));
  }));
  // The request's close time in 2000 and its count of 1 differ from the arguments on purpose:
  // either one on the row would mean the wrong source was read.
  const auto seq = close(close_item("c1", "T",
                                    R"({"request":{"closed_at":"2000-01-01T00:00:00Z","closing_cash_declared":1,)"
                                    R"("held_orders_left_open":3,"held_orders_left_open_total":4500}})"),
                         "2024-07-15T20:00:00+03:00", 7250);
  ASSERT_TRUE(seq.has_value()) << seq.error().detail;
  // The caller's close time and count win over the request's; the held-order figures come along.
  EXPECT_EQ(raw("T"),
            R"({"closed_at":"2024-07-15T20:00:00+03:00","closing_cash_declared":7250,"held_orders_left_open":3,)"
            R"("held_orders_left_open_total":4500,"id":"T","opening_cash":5000,"status":"closed"})");
  // The close leaves the till a local row with no feed sequence and no acknowledgement. There is
  // no server version to set aside, so srv_raw stays empty.
  EXPECT_EQ(book(kTill, "T"), (Book{"local", 0, 0, {}, {}}));
  EXPECT_FALSE(get(kTill, "T")->srv_raw);
  EXPECT_EQ(one<std::string>("SELECT status FROM ledger_tills WHERE id='T'"), "closed");
  EXPECT_EQ(one<std::int64_t>("SELECT complete FROM ledger_tills WHERE id='T'"), 1);
  EXPECT_EQ(items(), 1);
  EXPECT_EQ(one<std::int64_t>("SELECT seq FROM outbox WHERE id='c1'"), *seq);
}

TEST_F(TillCloseTest, AKnownExpectedCashLeavesTheDifferenceOnTheRow) {
  struct Case {
    std::optional<std::int64_t> expected;
    std::string row;
  };
  // Counted 5400 against 5000 (over), 5500 (short) and 5400 (balanced); without an expected figure
  // (a blind close) no difference is written.
  const std::string at = R"("closed_at":"2024-07-15T20:00:00Z",)";
  const std::string end = R"("id":"T","status":"closed"})";
  // The difference is counted minus expected, so a short drawer is negative: 5400 - 5500 = -100. A
  // balanced drawer still writes 0, which keeps it apart from a blind close, where the key is
  // absent.
  for (const Case& c : {
           Case{5000, R"({"cash_discrepancy":400,)" + at + R"("closing_cash_declared":5400,)" + end},
           Case{5500, R"({"cash_discrepancy":-100,)" + at + R"("closing_cash_declared":5400,)" + end},
           Case{5400, R"({"cash_discrepancy":0,)" + at + R"("closing_cash_declared":5400,)" + end},
           Case{std::nullopt, "{" + at + R"("closing_cash_declared":5400,)" + end},
       }) {
    // Every case reuses the ids "T" and "c1". An item left in the outbox would turn the next close
    // into a repeat of the last one.
    exec("DELETE FROM ledger_tills");
    exec("DELETE FROM outbox");
    ASSERT_TRUE(in_tx([&](LedgerConn db) {
      return ledger_upsert(db, kTill, "T", j(R"({"id":"T","status":"open"})"), LedgerWriteOrigin::Local());
    }));
    ASSERT_TRUE(in_tx([&](LedgerConn db) {
      return ledger_record_close_till(db, close_item("c1", "T"), "2024-07-15T20:00:00Z", 5400, c.expected);
    }));
    EXPECT_EQ(raw("T"), c.row);
  }
}

TEST_F(TillCloseTest, AServerTillKeepsItsOriginAndItsOpenVersionAside) {
  ASSERT_TRUE(in_tx([&](LedgerConn db) {
    return ledger_upsert(db, kTill, "S", j(R"({"id":"S","status":"open"})"), LedgerWriteOrigin::ServerFeed(9));
  }));
  // A feed write leaves acked at 0, so it is set by hand to give the close a value it could lose.
  exec("UPDATE ledger_tills SET acked=1 WHERE id='S'");
  ASSERT_TRUE(close(close_item("c1", "S"), "2024-07-15T20:00:00Z", 300));
  EXPECT_EQ(raw("S"), R"({"closed_at":"2024-07-15T20:00:00Z","closing_cash_declared":300,"id":"S","status":"closed"})");
  // The open version from the server survives here while raw already reads closed.
  EXPECT_EQ(json::to_string(*get(kTill, "S")->srv_raw), R"({"id":"S","status":"open"})");
  EXPECT_EQ(book(kTill, "S"), (Book{"server", 9, 1, {}, {}}));
}

TEST_F(TillCloseTest, RepeatsKeepOneItemAndTheFirstCloseTime) {
  ASSERT_TRUE(in_tx([&](LedgerConn db) {
    return ledger_upsert(db, kTill, "T", j(R"({"id":"T","status":"open"})"), LedgerWriteOrigin::Local());
  }));
  const auto first = close(close_item("c1", "T"), "2024-07-15T20:00:00Z", 100);
  // The same item id with a later time and another count. The seq and the 20:00 close time stay,
  // since the record holds one by now, but the count moves from 100 to 120 because the row is
  // rewritten again.
  const auto second = close(close_item("c1", "T"), "2024-07-15T21:00:00Z", 120);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(items(), 1);
  EXPECT_EQ(raw("T"), R"({"closed_at":"2024-07-15T20:00:00Z","closing_cash_declared":120,"id":"T","status":"closed"})");

  // A record that already carries a close time keeps it.
  ASSERT_TRUE(in_tx([&](LedgerConn db) {
    return ledger_upsert(db, kTill, "U", j(R"({"id":"U","status":"open","closed_at":"2024-07-15T19:00:00Z"})"),
                         LedgerWriteOrigin::Local());
  }));
  ASSERT_TRUE(close(close_item("c2", "U"), "2024-07-15T20:00:00Z", 5));
  EXPECT_EQ(raw("U"), R"({"closed_at":"2024-07-15T19:00:00Z","closing_cash_declared":5,"id":"U","status":"closed"})");
}

TEST_F(TillCloseTest, WithoutARowOrAnEntityOnlyTheItemIsQueued) {
  // Two ways to have no row to change: an entity with no till row, here with a payload that is not
  // JSON as well, and an item with no entity. Both must succeed and stay queued.
  ASSERT_TRUE(close(close_item("c1", "ghost", "not json"), "2024-07-15T20:00:00Z", 5));
  ASSERT_TRUE(close(close_item("c2", std::nullopt), "2024-07-15T20:00:00Z", 5));
  EXPECT_EQ(items(), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_tills"), 0);
}

TEST_F(TillCloseTest, AFailedRowWriteRollsTheItemBackWithIt) {
  ASSERT_TRUE(in_tx([&](LedgerConn db) {
    return ledger_upsert(db, kTill, "T", j(R"({"id":"T","status":"open"})"), LedgerWriteOrigin::Local());
  }));
  // The trigger refuses updates of the till row, which come after the item's insert. The empty
  // outbox below therefore shows that the rollback took back an insert that had succeeded.
  exec("CREATE TRIGGER refuse_close BEFORE UPDATE ON ledger_tills BEGIN SELECT RAISE(ABORT, 'till locked'); END");
  auto r = close(close_item("c1", "T"), "2024-07-15T20:00:00Z", 5);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().detail, "db: till locked");
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 0);
  EXPECT_EQ(raw("T"), R"({"id":"T","status":"open"})");
}

}  // namespace
}  // namespace velto::ledger
