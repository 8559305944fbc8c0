/*
 * Exercises both outcomes of applying a server till, and the change notice that goes with success.
 * Each test seeds or creates a till, applies a server version, then compares the record, the
 * bookkeeping columns and the received messages.
 */
#include "core/ledger/server_till.h"

#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/spot_view_rows.h"
#include "core/ledger/writer.h"

namespace velto::ledger {
namespace {

using test::j;

class ServerTillTest : public test::LedgerFixture {
 protected:
  // Subscribed while the fixture is built, so changes made in the test body are seen.
  store::ChangeReceiver changes = store->store_subscribe_changes();
  // Takes one message off the receiver without waiting, so each call accounts for one publication.
  bool tills_published() {
    auto r = changes.try_recv();
    return r.status == store::ChangeReceiver::Status::message && r.message == std::vector<std::string>{"tills"};
  }
};

TEST_F(ServerTillTest, AQueuedCloseKeepsTheLocalTillUntilItIsAcknowledged) {
  ASSERT_TRUE(in_tx([&](LedgerConn db) {
    return ledger_upsert(db, kTill, "T", j(R"({"id":"T","status":"closed","closing_cash_declared":70})"),
                         LedgerWriteOrigin::Local());
  }));
  // A nonzero sequence makes it visible that both later calls keep it.
  exec("UPDATE ledger_tills SET srv_seq=4");
  const auto close = queue("c1", "close_till", "till", "T", R"({"request":{"closing_cash_declared":70}})");
  ASSERT_TRUE(ledger_apply_server_till(*store, j(R"({"id":"T","status":"open"})")));
  EXPECT_TRUE(tills_published());
  auto row = get(kTill, "T");
  EXPECT_EQ(json::to_string(row->raw), R"({"closing_cash_declared":70,"id":"T","status":"closed"})");
  EXPECT_EQ(json::to_string(*row->srv_raw), R"({"id":"T","status":"open"})");
  EXPECT_EQ(book(kTill, "T"), (Book{"local", 4, 0, {}, {}}));

  // With the queued close gone, nothing holds the till, so the next server version replaces the
  // record and the origin turns to "server".
  exec("DELETE FROM outbox WHERE seq=" + std::to_string(close));
  ASSERT_TRUE(ledger_apply_server_till(*store, j(R"({"id":"T","status":"closed","closing_cash_declared":75})")));
  row = get(kTill, "T");
  EXPECT_EQ(json::to_string(row->raw), R"({"closing_cash_declared":75,"id":"T","status":"closed"})");
  EXPECT_EQ(book(kTill, "T"), (Book{"server", 4, 0, {}, {}}));
}

TEST_F(ServerTillTest, ANewTillBecomesAServerRowAndFailuresAnnounceNothing) {
  ASSERT_TRUE(ledger_apply_server_till(*store, j(R"({"id":"N","status":"open"})")));
  EXPECT_EQ(book(kTill, "N"), (Book{"server", 0, 0, {}, {}}));
  EXPECT_TRUE(tills_published());

  // Without an id the call fails before any transaction starts.
  EXPECT_FALSE(ledger_apply_server_till(*store, j(R"({"status":"open"})")));
  // Row N exists by now, so the upsert takes its UPDATE path and the trigger aborts it.
  exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON ledger_tills BEGIN SELECT RAISE(ABORT, 'no'); END");
  auto r = ledger_apply_server_till(*store, j(R"({"id":"N","status":"closed"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().detail, "db: no");
  // The earlier notice was already consumed, so an empty receiver shows that neither failed call
  // published.
  EXPECT_EQ(changes.try_recv().status, store::ChangeReceiver::Status::empty);
  EXPECT_EQ(one<std::string>("SELECT status FROM ledger_tills WHERE id='N'"), "open");

  auto locked = store->store_lock();
  EXPECT_EQ(ledger_read_spot_view(ledger_conn(locked), "nope").value(), std::nullopt);
}

}  // namespace
}  // namespace velto::ledger
