#include "core/till/refund_split.h"

#include "core/till/till_test_fixture.h"

namespace velto::till {
namespace {

using Splits = std::map<std::string, RefundSplit>;

class RefundSplitTest : public test::TillFixture {
 protected:
  Splits splits(std::string_view order_id) {
    auto locked = store->store_lock();
    auto r = order_refund_splits(ledger::ledger_conn(locked), order_id);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().display());
    return r ? *r : Splits{};
  }

  // An order of total 1000 with tax 150 and service charge 100, local key L1, named S1 by the server.
  void named_order() {
    sale("L1", "T1", R"("total_amount":1000,"tax_amount":150,"service_charge_amount":100)");
    name_sale("L1", "S1");
  }
};

TEST_F(RefundSplitTest, TheRunningSplitOfTheParts) {
  named_order();
  refund("r1", "L1", "T1", 333, "2024-07-15T09:00:00Z");
  refund("r2", "L1", "T1", 667, "2024-07-15T10:00:00Z");
  EXPECT_EQ(splits("L1"), (Splits{{"r1", {50, 33}}, {"r2", {100, 67}}}));
  EXPECT_EQ(splits("S1"), splits("L1"));  // found through either id
}

// Refunds taken before the server named the order carry its local key, later ones its server id;
// their stamps carry different offsets. One list, by instant: r2 (08:00Z) before r1 (09:00Z),
// although r1's text and key sort first. Split apart, or in text order, the shares would differ:
// 2 + 2 of 1000 at tax 150 is round(0.3) = 0, then round(0.6) - 0 = 1.
TEST_F(RefundSplitTest, RefundsUnderBothKeysInOneListByInstant) {
  named_order();
  refund("r1", "S1", "T1", 2, "2024-07-15T09:00:00Z");
  refund("r2", "L1", "T1", 2, "2024-07-15T11:00:00+03:00");
  EXPECT_EQ(splits("S1"), (Splits{{"r1", {1, 0}}, {"r2", {0, 0}}}));
  EXPECT_EQ(splits("L1"), splits("S1"));
}

// Split apart, each key's refunds would take their shares from zero and the order would give
// back 240 of its 150 tax.
TEST_F(RefundSplitTest, TheClampToTheOrderHoldsAcrossBothKeys) {
  named_order();
  refund("r1", "L1", "T1", 800, "2024-07-15T09:00:00Z");
  refund("r2", "S1", "T1", 800, "2024-07-15T09:30:00Z");
  EXPECT_EQ(splits("L1"), (Splits{{"r1", {120, 80}}, {"r2", {30, 20}}}));
}

TEST_F(RefundSplitTest, StatedPartsTiesAndUnknownOrders) {
  named_order();
  // Equal instants go by refund key; a refund stating only its tax gets computed shares; one
  // stating both keeps them, and every amount advances the running sum.
  refund("rb", "L1", "T1", 500, "2024-07-15T09:00:00Z", R"("method":"cash","is_cash":true,"tax_amount":7)");
  refund("ra", "L1", "T1", 250, "2024-07-15T12:00:00+03:00",
         R"("method":"cash","is_cash":true,"tax_amount":1,"service_charge_amount":2)");
  refund("rc", "L1", "T1", 250, "not a time");  // unreadable: first
  EXPECT_EQ(splits("L1"), (Splits{{"rc", {38, 25}}, {"ra", {1, 2}}, {"rb", {75, 50}}}));

  // No order row: stated parts are kept, the rest get nothing.
  refund("x1", "GONE", "T1", 100, "2024-07-15T09:00:00Z", R"("method":"cash","is_cash":true,"tax_amount":5,"service_charge_amount":6)");
  refund("x2", "GONE", "T1", 100, "2024-07-15T09:01:00Z");
  EXPECT_EQ(splits("GONE"), (Splits{{"x1", {5, 6}}, {"x2", {0, 0}}}));
  EXPECT_EQ(splits("NOBODY"), Splits{});
}

TEST_F(RefundSplitTest, ADamagedRowFailsWithTheDatabaseText) {
  named_order();
  exec("INSERT INTO ledger_refunds(rkey, order_id, till_id, amount, method, is_cash, issued_at, raw, origin, local_updated_at)"
       " VALUES('bad','L1','T1','lots','cash',1,'',  '{}','local',1)");
  auto locked = store->store_lock();
  auto r = order_refund_splits(ledger::ledger_conn(locked), "L1");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, ErrorKind::internal);
  EXPECT_TRUE(r.error().detail.starts_with("db: ")) << r.error().detail;
}

}  // namespace
}  // namespace velto::till
