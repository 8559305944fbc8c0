/*
 * Exercises discards against a real store holding one order, seeded through the fixture's helpers.
 * The three tests cover the three fates of the ledger row: deleted when the server never confirmed
 * it, put back to the server's copy, and kept while another command names it. Staff drinks and the
 * pending count are checked beside it.
 */
#include "core/sync/dead_items.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "core/ledger/rows.h"
#include "core/ledger/writer.h"
#include "core/schema/migrate.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/outbox_status_test_fixture.h"
#include "testing/manual_clock.h"

namespace velto::sync::dead_items_test {

using testing::ManualClock;

const std::string kSale = "22222222-2222-4222-8222-222222222222";

class DeadItemsTest : public ::testing::Test {
 protected:
  // Must stay above the store, which is opened with it and is destroyed first.
  ManualClock clock;
  std::shared_ptr<store::Store> store = schema::open_store("", clock).value();

  // Enqueues normally, then sets the status by sequence number, so a test gets a dead item without
  // a failing drain. Each item names kSale, which makes several items compete for one order.
  void queue(const std::string& id, const std::string& op, const std::string& status) {
    store::NewOutboxEntry e{.id = id, .op_type = op, .idempotency_key = id, .payload = "{}",
                            .event_at = "2024-07-15T09:00:00+00:00", .user_id = "U1", .entity_type = "order",
                            .entity_id = kSale};
    auto seq = store::outbox_enqueue(*store, e).value();
    auto locked = store->store_lock();
    ASSERT_TRUE(store::put_outbox_status(locked.conn(), seq, status));
  }
  // `server`, when given, is kept beside the local record and is the copy a discard restores. An
  // ASSERT failing in here ends the helper only, not the test that called it.
  void write_order(const std::string& status, ledger::LedgerWriteOrigin origin,
                   std::optional<json::Value> server = std::nullopt) {
    auto locked = store->store_lock();
    auto record = json::parse(R"({"id":")" + kSale + R"(","branch_id":"B","till_id":"T","status":")" + status +
                              R"(","total_amount":1000})")
                      .value();
    ASSERT_TRUE(ledger::ledger_upsert(ledger::LedgerConn{locked.conn(), locked.clock()}, ledger::kOrder, kSale, record,
                                      origin, server));
  }
  std::optional<ledger::LedgerRow> order() {
    auto locked = store->store_lock();
    return ledger::ledger_get(ledger::LedgerConn{locked.conn(), locked.clock()}, ledger::kOrder, kSale).value();
  }
  std::int64_t drinks() {
    auto locked = store->store_lock();
    return locked.conn().query_one<std::int64_t>("SELECT COUNT(*) FROM ledger_staff_drinks").value();
  }
  // The link to the sale is the order_id inside the raw JSON, the value the discard matches on.
  void add_drink() {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO ledger_staff_drinks (id, branch_id, business_date, recorded_at, raw, origin, local_updated_at) "
        "VALUES ('d1', 'B', '2024-07-15', '2024-07-15T09:00:00Z', ?1, 'local', 0)",
        std::string(R"({"order_id":")" + kSale + R"("})")));
  }
};

TEST_F(DeadItemsTest, DiscardingAnUnconfirmedSaleDropsItsRowAndStaffDrinks) {
  write_order("completed", ledger::LedgerWriteOrigin::Local());
  add_drink();
  queue("s1", "create_order", "dead");
  EXPECT_EQ(discard_outbox_item(*store, "s1").value(), true);
  // The row was local, unacknowledged and without a server copy, so it is deleted rather than
  // restored.
  EXPECT_FALSE(order());
  EXPECT_EQ(drinks(), 0);
  EXPECT_EQ(discard_outbox_item(*store, "s1").value(), false) << "the second discard finds nothing";
  EXPECT_EQ(store::outbox_pending_count(*store).value(), 0u);
}

TEST_F(DeadItemsTest, DiscardingADeadVoidOfAServerOrderBringsTheServerVersionBack) {
  // Differs from the local record only in its status, so the status alone tells which version the
  // row holds afterwards.
  auto server = json::parse(R"({"id":")" + kSale + R"(","branch_id":"B","till_id":"T","status":"completed",)"
                            R"("total_amount":1000})").value();
  write_order("voided", ledger::LedgerWriteOrigin::Local(), server);
  queue("v1", "void_order", "dead");
  EXPECT_EQ(discard_outbox_item(*store, "v1").value(), true);
  auto row = order();
  ASSERT_TRUE(row);
  EXPECT_EQ(*row->raw.find("status")->as_string(), "completed");
}

TEST_F(DeadItemsTest, AnotherOpenCommandKeepsTheRowAndPendingItemsAreNotDiscarded) {
  write_order("completed", ledger::LedgerWriteOrigin::Local());
  add_drink();
  queue("s1", "create_order", "dead");
  queue("v1", "void_order", "pending");
  // The item is pending, so the lookup for dead items finds nothing; it stays queued and protects
  // the order in the next discard.
  EXPECT_EQ(discard_outbox_item(*store, "v1").value(), false);
  EXPECT_EQ(discard_outbox_item(*store, "s1").value(), true);
  EXPECT_TRUE(order());
  // The drinks go although the order stays, because their removal does not depend on other
  // holders.
  EXPECT_EQ(drinks(), 0);
  // Only the pending void is left in the queue.
  EXPECT_EQ(store::outbox_pending_count(*store).value(), 1u);
}

}  // namespace velto::sync::dead_items_test
