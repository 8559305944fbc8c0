/*
 * Tests seed rows through the ledger writer or plain SQL, run one or more passes, and compare the
 * returned count with the rows left behind. Ages are relative to the fixture's clock, so the
 * literal dates and that clock must move together. The change subscription is open before a test
 * body starts, which lets a test see what a pass announces and also that it stays silent. The
 * count leaves out payment legs, so a seeded till holds eight rows but adds six to a pass's
 * result.
 */
#include "core/ledger/retention.h"

#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/writer.h"

namespace velto::ledger {
namespace {

using namespace std::chrono_literals;
using test::j;
using Views = std::vector<std::string>;

class RetentionTest : public test::LedgerFixture {
 protected:
  // Initialised after the base fixture, whose store it needs, and before the test body, so no
  // announcement of a pass is missed.
  store::ChangeReceiver changes = store->store_subscribe_changes();

  // Rows written with the default feed origin can go by age; the same old order written with
  // Local() stays, as the orphan test shows. A failed ASSERT leaves this helper only, and the test
  // body goes on.
  void write(std::string_view type, std::string_view key, const std::string& record,
             LedgerWriteOrigin origin = LedgerWriteOrigin::ServerFeed(1)) {
    ASSERT_TRUE(in_tx([&](LedgerConn db) { return ledger_upsert(db, type, key, j(record), origin); }));
  }
  // A closed till with one order (two legs), a cash movement, a refund, a spot view and a report.
  void till_with_rows(const std::string& till, const std::string& closed_at) {
    // opened_at is months old for every till seeded here, so a till that survives shows that
    // closed_at decides its age.
    write(kTill, till, R"({"id":")" + till + R"(","branch_id":"B1","status":"closed","opened_at":"2024-01-01T00:00:00Z","closed_at":")" +
                           closed_at + "\"}");
    write(kOrder, "o-" + till, R"({"idempotency_key":"o-)" + till + R"(","till_id":")" + till +
                                   R"(","created_at":"2024-06-01T00:00:00Z","payment_legs":[{"method":"cash","amount":1},{"method":"card","amount":2}]})");
    write(kCashMovement, "c-" + till, R"({"client_ref":"c-)" + till + R"(","till_id":")" + till + "\"}");
    write(kRefund, "r-" + till, R"({"client_ref":"r-)" + till + R"(","till_id":")" + till + "\"}");
    // The report is stamped with the current time, so its own 30-day limit cannot remove it: when
    // it disappears, it went with its till.
    exec("INSERT INTO ledger_spot_views(id, till_id, viewed_at, raw, origin, local_updated_at) VALUES('v-" + till + "','" +
         till + "','','{}','server',1); INSERT INTO till_reports(till_id, raw, fetched_at) VALUES('" + till + "','{}'," +
         std::to_string(clock.now_unix_millis()) + ")");
  }
  // Eight for a freshly seeded till: till, order, cash movement, refund, spot view and report,
  // plus two legs. Legs are found by the order key "o-" + till and not through ledger_orders, so
  // legs that outlived their order would still be counted.
  std::int64_t rows_of(const std::string& till) {
    return one<std::int64_t>(
        "SELECT (SELECT COUNT(*) FROM ledger_tills WHERE id=?1) + (SELECT COUNT(*) FROM ledger_orders WHERE till_id=?1)"
        " + (SELECT COUNT(*) FROM ledger_payments WHERE okey='o-' || ?1) + (SELECT COUNT(*) FROM ledger_cash WHERE till_id=?1)"
        " + (SELECT COUNT(*) FROM ledger_refunds WHERE till_id=?1) + (SELECT COUNT(*) FROM ledger_spot_views WHERE till_id=?1)"
        " + (SELECT COUNT(*) FROM till_reports WHERE till_id=?1)",
        till);
  }
  std::uint32_t prune() { return ledger_prune_retention(*store).value(); }
  // Drains the receiver, so a later call sees just what was published since. Each inner list is
  // one message.
  std::vector<Views> published() {
    std::vector<Views> out;
    for (auto r = changes.try_recv(); r.status == store::ChangeReceiver::Status::message; r = changes.try_recv())
      out.push_back(r.message);
    return out;
  }
};

TEST_F(RetentionTest, AnOldClosedTillGoesWithEverythingThatBelongsToIt) {
  till_with_rows("OLD", "2024-06-14T08:59:59Z");       // 31 days ago
  till_with_rows("HELD", "2024-06-14T08:59:59Z");      // same age, a dead item on one of its orders
  // 09:00 at +02:00 is 07:00 UTC, 29 days back and so inside the window.
  till_with_rows("RECENT", "2024-06-16T09:00:00+02:00");
  // An open till has no age limit, however long ago it was opened.
  write(kTill, "OPEN", R"({"id":"OPEN","status":"open","opened_at":"2023-01-01T00:00:00Z"})");
  // The item names the order, not the till, and is dead, not pending. That still holds the whole
  // till, so HELD keeps its 8 rows.
  queue("dead-void", "void_order", "order", "o-HELD", "{}", "dead");
  ASSERT_EQ(rows_of("OLD"), 8);

  EXPECT_EQ(prune(), 6u);  // the legs go by cascade, uncounted
  EXPECT_EQ(rows_of("OLD"), 0);
  EXPECT_EQ(rows_of("HELD"), 8);
  EXPECT_EQ(rows_of("RECENT"), 8);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_tills WHERE id='OPEN'"), 1);
  // One inner list means one message for the whole pass, and that the seeding announced nothing.
  EXPECT_EQ(published(), (std::vector<Views>{{"cash_movements", "orders", "refunds", "tills"}}));

  // Nothing left to do: nothing announced.
  EXPECT_EQ(prune(), 0u);
  EXPECT_TRUE(published().empty());
}

TEST_F(RetentionTest, RowsTheFeedHasNotConfirmedHoldTheirTill) {
  till_with_rows("T", "2024-06-01T00:00:00Z");
  exec("UPDATE ledger_refunds SET acked=1, srv_seq=0, ack_seq=NULL, local_updated_at=" +
       std::to_string(clock.now_unix_millis() - 5 * 60'000));
  EXPECT_EQ(prune(), 0u);  // acknowledged five minutes ago, no sequence named
  // Twenty minutes is past the ten-minute limit, so from here the refund is held by ack_seq 41
  // against the cursor 40 alone. The cursor's scope, B1, is the till's branch_id.
  exec("UPDATE ledger_refunds SET ack_seq=41, local_updated_at=" + std::to_string(clock.now_unix_millis() - 20 * 60'000));
  exec("INSERT INTO kv(k, v, updated_at) VALUES('sync:next:B1', '40', 'x')");
  EXPECT_EQ(prune(), 0u);  // the feed has not passed the acceptance yet
  // 41 is not beyond 41, so the one refund that held the till lets go and its 6 counted rows
  // leave.
  exec("UPDATE kv SET v='41' WHERE k='sync:next:B1'");
  EXPECT_EQ(prune(), 6u);
}

TEST_F(RetentionTest, BeyondTheNewestFourHundredClosedTillsTheOldestGo) {
  // 400 tills closed yesterday, a minute apart, and one whose time does not read.
  std::string sql = "INSERT INTO ledger_tills(id, branch_id, teller_id, status, opened_at, closed_at, raw, origin, local_updated_at) VALUES";
  for (int i = 0; i < 400; ++i) {
    char stamp[32];
    // t0 closes at 02:00 and t399 at 08:39 (2 + 399/60 = 8, 399 % 60 = 39). All lie inside the 30
    // days, so age removes none of them and only rank can.
    std::snprintf(stamp, sizeof stamp, "2024-07-14T%02d:%02d:00Z", 2 + i / 60, i % 60);
    sql += (i ? "," : "") + std::string("('t") + std::to_string(i) + "','B1','u','closed','x','" + stamp + "','{}','server',1)";
  }
  // Age cannot remove a till with an unreadable time, but it ranks behind the 400 readable ones,
  // so the cap does.
  exec(sql + ",('garbled','B1','u','closed','x','not a time','{}','server',1)");
  EXPECT_EQ(prune(), 1u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_tills WHERE id='garbled'"), 0);  // position 400

  // This makes 401 closed tills again, and the cap now pushes out a till with a readable time.
  exec("INSERT INTO ledger_tills(id, branch_id, teller_id, status, opened_at, closed_at, raw, origin, local_updated_at)"
       " VALUES('newest','B1','u','closed','x','2024-07-15T08:00:00Z','{}','server',1)");
  EXPECT_EQ(prune(), 1u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_tills WHERE id='t0'"), 0);  // closed earliest
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_tills"), 400);
  EXPECT_EQ(prune(), 0u);
}

TEST_F(RetentionTest, OrphanRowsGoByTheTombstoneRule) {
  write(kOrder, "old-server", R"({"idempotency_key":"old-server","till_id":"gone","created_at":"2024-06-01T00:00:00Z"})");
  write(kOrder, "old-local", R"({"idempotency_key":"old-local","till_id":"gone","created_at":"2024-06-01T00:00:00Z"})",
        LedgerWriteOrigin::Local());
  write(kOrder, "young", R"({"idempotency_key":"young","till_id":"gone","created_at":"2024-07-01T00:00:00Z"})");
  write(kRefund, "bad-time", R"({"client_ref":"bad-time","till_id":"gone","issued_at":"June"})");
  // Midnight at +05:00 is 19:00 UTC on 31 May, past the window.
  write(kCashMovement, "old-cash", R"({"client_ref":"old-cash","till_id":"gone","created_at":"2024-06-01T00:00:00+05:00"})");
  // old-server and old-cash go. old-local is as old but was never confirmed by the server, young
  // is inside the window, and "June" gives no age.
  EXPECT_EQ(prune(), 2u);
  // Taken after the pass, which takes the store lock itself.
  auto locked = store->store_lock();
  EXPECT_EQ(locked.conn().query_all<std::string>("SELECT okey FROM ledger_orders ORDER BY okey").value(),
            (std::vector<std::string>{"old-local", "young"}));
  EXPECT_EQ(locked.conn().query_one<std::int64_t>("SELECT COUNT(*) FROM ledger_refunds").value(), 1);
}

// A refund queued in today's till reads the order it refunds (its tax and service shares), so an
// old order stays while such a refund is open, whether the refund names it by server id or by client
// key, and whether the order's till is old or already gone.
TEST_F(RetentionTest, AnOrderWhoseRefundIsQueuedInAnotherTillStays) {
  till_with_rows("A", "2024-06-14T08:59:59Z");
  till_with_rows("B", "2024-06-14T08:59:59Z");
  exec("UPDATE ledger_orders SET server_id='S-A' WHERE okey='o-A'");
  write(kOrder, "orphan", R"({"idempotency_key":"orphan","id":"S-O","till_id":"gone","created_at":"2024-06-01T00:00:00Z"})");
  write(kTill, "TODAY", R"({"id":"TODAY","branch_id":"B1","status":"open","opened_at":"2024-07-15T06:00:00Z"})");
  // Paired by index with the statuses below: A by server id and pending, B by client key and
  // inflight, the orphan by server id and dead.
  const std::pair<const char*, const char*> refunds[] = {{"A", "S-A"}, {"B", "o-B"}, {"O", "S-O"}};
  const char* statuses[] = {"pending", "inflight", "dead"};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string key = std::string("ref-") + refunds[i].first;
    write(kRefund, key,
          R"({"client_ref":")" + key + R"(","till_id":"TODAY","order_id":")" + refunds[i].second + R"(","amount":500})",
          LedgerWriteOrigin::Local());
    queue(key, "refund_order", "refund", key, "{}", statuses[i], "TODAY");
  }
  EXPECT_EQ(prune(), 0u);
  EXPECT_EQ(rows_of("A"), 8);
  EXPECT_EQ(rows_of("B"), 8);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_orders WHERE okey='orphan'"), 1);

  // Once the refunds are acknowledged, the server holds what they need.
  exec("UPDATE outbox SET status='acked'");
  // 6 for till A, 6 for till B and 1 for the orphan order.
  EXPECT_EQ(prune(), 13u);
  EXPECT_EQ(rows_of("A") + rows_of("B"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_orders"), 0);
  // The refunds stay because their own till is still open.
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_refunds WHERE till_id='TODAY'"), 3);
}

TEST_F(RetentionTest, CachesKeepTheirCaps) {
  const std::int64_t now = clock.now_unix_millis();
  std::string details = "INSERT INTO order_details(order_id, raw, fetched_at) VALUES";
  // The rows are a day old and 1 ms apart, so o0 is the earliest and the cap of 2000 has exactly
  // one candidate.
  for (int i = 0; i < 2001; ++i) details += (i ? "," : "") + std::string("('o") + std::to_string(i) + "','{}'," + std::to_string(now - 86'400'000 + i) + ")";
  std::string reports = "INSERT INTO till_reports(till_id, raw, fetched_at) VALUES";
  for (int i = 0; i < 401; ++i) reports += (i ? "," : "") + std::string("('t") + std::to_string(i) + "','{}'," + std::to_string(now - 86'400'000 + i) + ")";
  // One millisecond past the window, so this row goes by age and does not use up a place under the
  // cap.
  exec(details + ",('ancient','{}'," + std::to_string(now - kRetentionWindowMs - 1) + ")");
  exec(reports);
  EXPECT_EQ(prune(), 3u);  // the month-old detail, the earliest detail, the earliest report
  EXPECT_EQ(count("SELECT COUNT(*) FROM order_details"), 2000);
  EXPECT_EQ(count("SELECT COUNT(*) FROM order_details WHERE order_id IN ('o0','ancient')"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM till_reports"), 400);
  EXPECT_EQ(count("SELECT COUNT(*) FROM till_reports WHERE till_id='t0'"), 0);
}

TEST_F(RetentionTest, AFailedPassChangesNothingAndAnnouncesNothing) {
  till_with_rows("OLD", "2024-06-01T00:00:00Z");
  // A temporary trigger fires just for the connection that created it, so it must be made on the
  // one the pass uses. It makes the pass fail at the cached report.
  exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON till_reports BEGIN SELECT RAISE(ABORT, 'no'); END");
  auto r = ledger_prune_retention(*store);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().detail, "db: no");
  // Whatever the pass had deleted before the trigger fired is back, legs included.
  EXPECT_EQ(rows_of("OLD"), 8);
  EXPECT_TRUE(published().empty());
}

}  // namespace
}  // namespace velto::ledger
