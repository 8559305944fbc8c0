/*
 * Checks the till's movement list against rows written straight into the store: the defaults for
 * unreadable fields, the order by instant, the restriction to one till, and the error when the
 * read fails. Rows go in out of order, so the expected positions come from the sort and not from
 * insertion.
 */
#include "core/ledger_ops/cash_movements.h"

#include <gtest/gtest.h>

#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger_ops/ledger_rows_test_support.h"

namespace velto::ledger_ops {
namespace {

class CashMovementsTest : public ledger::test::LedgerFixture {
 protected:
  void put_cash(std::string_view ckey, std::string_view till, std::string_view raw) {
    test::put_cash(*store, ckey, till, raw);
  }
};

TEST_F(CashMovementsTest, ReadsEachRowLenientlyAndOrdersByTime) {
  put_cash("c5", "t1", R"({"amount":100,"kind":" safe_drop ","note":"n","moved_by_name":"Ali",
                          "created_at":"2024-07-15T10:00:00+02:00"})");
  put_cash("c4", "t1", R"({"amount":-500,"created_at":"2024-07-15T08:00:00Z"})");
  put_cash("c3", "t1", R"({"amount":0,"kind":"   ","note":null,"created_at":"2024-07-15T07:00:00Z"})");
  put_cash("c2", "t1", R"({"amount":12.5,"kind":7})");
  put_cash("c1", "t1", "not json");
  // The amount is a JSON text, so it reads as 0 and not 300. 09:00 at -01:00 is 10:00Z, which puts
  // this row last although its clock text looks earlier than c5's.
  put_cash("c6", "t1", R"({"amount":"300","created_at":"2024-07-15T09:00:00-01:00"})");
  // Belongs to t2; the size check of 6 below would fail if it leaked into t1's list.
  put_cash("x1", "t2", R"({"amount":1})");

  const auto list = till_cash_movements_local(*store, "t1").value();
  ASSERT_EQ(list.size(), 6u);
  // Unreadable times first (by id), then oldest first; 08:00Z and 10:00+02:00 are one instant.
  EXPECT_EQ(list[0], (CashMovementView{"c1", "pay_in", 0, "", "", ""}));
  EXPECT_EQ(list[1], (CashMovementView{"c2", "pay_in", 0, "", "", ""}));
  EXPECT_EQ(list[2], (CashMovementView{"c3", "pay_in", 0, "", "", "2024-07-15T07:00:00Z"}));
  EXPECT_EQ(list[3], (CashMovementView{"c4", "pay_out", -500, "", "", "2024-07-15T08:00:00Z"}));
  EXPECT_EQ(list[4], (CashMovementView{"c5", "safe_drop", 100, "n", "Ali", "2024-07-15T10:00:00+02:00"}));
  EXPECT_EQ(list[5].id, "c6");
  EXPECT_EQ(list[5].amount, 0);

  EXPECT_TRUE(till_cash_movements_local(*store, "t9").value().empty());
}

TEST_F(CashMovementsTest, AFailedReadIsAnError) {
  for (int i = 0; i < 20; ++i) put_cash("c" + std::to_string(i), "t1", "{}");  // enough work to interrupt
  // Armed after the inserts, so that it is the read that meets the fault.
  store->arm_fault(store::StoreFaultMode::interrupt, 0);
  const auto r = till_cash_movements_local(*store, "t1");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::internal);
  EXPECT_TRUE(r.error().detail.starts_with("db: "));
}

}  // namespace
}  // namespace velto::ledger_ops
