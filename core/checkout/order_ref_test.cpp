/*
 * Runs new_order_ref against a real store and checks the reference it returns together with the
 * counter it leaves in kv. The tests cover the change of day in the branch's zone, counters of odd
 * shapes, settings that give no reference, and a rollback. Numbers carry over between calls within
 * a test, so the order of the takes matters.
 */
#include "core/checkout/order_ref.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ledger/ledger_test_fixture.h"
#include "core/store/kv.h"

namespace velto::checkout {
namespace order_ref_test {

class NewOrderRefTest : public ledger::test::LedgerFixture {
 protected:
  void set(std::string_view k, std::string_view v) { ASSERT_TRUE(store->kv_set(k, v).has_value()); }

  // Takes one reference in a transaction of its own, so successive calls count on from each other.
  // An error fails the test here and then reads as no reference.
  std::optional<OrderRef> take(std::string_view created_at) {
    auto r = in_tx([&](ledger::LedgerConn db) { return new_order_ref(db.conn, created_at, "K7Q", "stamp"); });
    EXPECT_TRUE(r.has_value());
    return r.value_or(std::nullopt);
  }
};

TEST_F(NewOrderRefTest, NumbersFollowTheBranchDayAcrossACairoMidnight) {
  set("branch_code", "BR1");
  set("branch_tz", "Africa/Cairo");
  // 2025-01-14 21:30 UTC is 23:30 in Cairo; 22:30 UTC is already the 15th there.
  EXPECT_EQ(take("2025-01-14T21:30:00Z"), (OrderRef{1, "BR1-250114-K7Q-0001"}));
  // This is 23:59:59.999 in Cairo, the last millisecond of the 14th, so it still takes that day's
  // second number.
  EXPECT_EQ(take("2025-01-14T21:59:59.999+00:00"), (OrderRef{2, "BR1-250114-K7Q-0002"}));
  EXPECT_EQ(take("2025-01-14T22:30:00Z"), (OrderRef{1, "BR1-250115-K7Q-0001"}));
  // The offset is honoured: this is 23:00 UTC on the 14th but 01:00 on the 15th in Cairo, so it
  // follows the sale before it as number 2.
  EXPECT_EQ(take("2025-01-15T01:00:00+02:00"), (OrderRef{2, "BR1-250115-K7Q-0002"}));
  // Sales of the 15th left the counter of the 14th where it was.
  EXPECT_EQ(store->kv_get("ref_seq:250114").value(), "2");
}

TEST_F(NewOrderRefTest, StoredCountersAndMissingSettings) {
  set("branch_code", "BR1");
  set("branch_tz", "Africa/Cairo");
  // Each case overwrites the counter first, so none depends on the one before. "9999" shows that
  // the number grows past four digits rather than being cut.
  struct Case {
    std::string stored;
    std::optional<OrderRef> expected;
  } cases[] = {
      {"9999", OrderRef{10000, "BR1-250114-K7Q-10000"}},
      {"+6", OrderRef{7, "BR1-250114-K7Q-0007"}},
      {"seven", OrderRef{1, "BR1-250114-K7Q-0001"}},
      {" 6", OrderRef{1, "BR1-250114-K7Q-0001"}},
      {"+-6", OrderRef{1, "BR1-250114-K7Q-0001"}},
      {"9223372036854775807", OrderRef{1, "BR1-250114-K7Q-0001"}},
      {"99999999999999999999", OrderRef{1, "BR1-250114-K7Q-0001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    set("ref_seq:250114", c.stored);
    EXPECT_EQ(take("2025-01-14T10:00:00Z"), c.expected);
  }

  // No zone, an unknown zone, no branch code, an unreadable time: no reference, no counter touched.
  set("ref_seq:250114", "3");
  set("branch_tz", "Mars/Olympus");
  EXPECT_EQ(take("2025-01-14T10:00:00Z"), std::nullopt);
  set("branch_tz", "Africa/Cairo");
  EXPECT_EQ(take("yesterday"), std::nullopt);
  set("branch_code", "");
  EXPECT_EQ(take("2025-01-14T10:00:00Z"), std::nullopt);
  // Still the 3 set above, after three calls that returned no reference.
  EXPECT_EQ(store->kv_get("ref_seq:250114").value(), "3");
}

TEST_F(NewOrderRefTest, ANumberGivenBackWithTheRolledBackSale) {
  set("branch_code", "BR1");
  set("branch_tz", "Africa/Cairo");
  {
    // The transaction is declared after the lock, so at the end of the block it rolls back while
    // the lock is still held.
    auto locked = store->store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::immediate);
    ASSERT_TRUE(tx.has_value());
    EXPECT_EQ(new_order_ref(locked.conn(), "2025-01-14T10:00:00Z", "K7Q", "s").value()->number, 1);
  }  // rolled back
  EXPECT_EQ(take("2025-01-14T10:00:00Z")->number, 1);
}

}  // namespace order_ref_test
}  // namespace velto::checkout
