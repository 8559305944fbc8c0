#include "core/till/local_till_report.h"

#include <atomic>
#include <thread>

#include "core/ledger/spot_view_rows.h"
#include "core/till/till_test_fixture.h"

namespace velto::till {
namespace {

using ledger::LedgerConn;
using test::j;

class LocalTillReportTest : public test::TillFixture {};

TEST_F(LocalTillReportTest, NoTillRowNoReport) {
  sale("o1", "T9", R"("total_amount":100,"payment_legs":[{"method":"cash","amount":100,"is_cash":true}])");
  movement("m1", "T9", "pay_in", 100, "2024-07-15T09:00:00Z");
  EXPECT_EQ(report("T9"), std::nullopt);
  EXPECT_FALSE(till_is_complete(*store, "T9"));
}

// One till with what a day brings: cash and card sales, a tip, a voided sale, a refund under the
// order's local key after the server named it, movements and a correction, a spot check.
TEST_F(LocalTillReportTest, ATillFromItsLedgerRows) {
  till("T1", R"("opening_cash":500)");
  sale("a", "T1",
       R"("total_amount":3000,"tax_amount":420,"service_charge_amount":200,"tip_amount":100,"tip_is_cash":true,)"
       R"("payment_legs":[{"method":"cash","amount":1000,"is_cash":true},{"method":"card","amount":2000,"is_cash":false}])");
  name_sale("a", "SA");
  sale("b", "T1", R"("status":"voided","total_amount":700,"payment_legs":[{"method":"cash","amount":700,"is_cash":true}])");
  // Legs without a recorded cash flag: only the method "cash" is cash.
  sale("c", "T1", R"("total_amount":300,"payment_legs":[{"method":"Cash","amount":100},{"method":"cash","amount":200}])");
  sale("d", "T1", R"("total_amount":50,"tip_amount":25)");  // no legs: its cash tip alone
  refund("r1", "a", "T1", 1500, "2024-07-15T10:00:00Z", R"("method":"card","is_cash":false)");
  movement("m1", "T1", "pay_out", -200, "2024-07-15T10:00:00+03:00", R"("note":"milk","moved_by_name":"Mona")");
  movement("m2", "T1", "correction", 200, "2024-07-15T08:30:00Z", R"("corrects_id":"m1")");
  ASSERT_TRUE(in_tx([&](ledger::LedgerConn db) {
    return ledger::insert_spot_view_row(db, j(R"({"id":"V1","till_id":"T1","viewed_at":"2024-07-15T09:30:00Z","viewed_by_name":"Sara","approved_by_name":"","printed":true})"), "local");
  }));
  queue("spot-1", "spot_report_view", "spot_report_view", "V1", "{}", "dead", "T1");

  const auto r = report("T1");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->complete);
  EXPECT_EQ(ledger::json_int(r->till, "opening_cash"), 500);
  const TillFigures& f = r->figures;
  EXPECT_EQ(f.computed_expected_cash, 500 + (1000 + 100) + 200 + 25 + (-200 + 200));
  EXPECT_EQ(f.expected_cash, f.computed_expected_cash);
  EXPECT_EQ(f.voided_amount, 700);
  EXPECT_EQ(f.payment_summary, (std::vector<PaymentSummaryEntry>{
                                   {"Cash", 100, 1, false}, {"card", 2000, 1, false}, {"cash", 1200, 2, true}}));
  EXPECT_EQ(f.total_tips, 125);
  EXPECT_EQ(f.cash_tips, 125);  // "d" records no flag and its method is "cash"
  // The refund names the local key of an order the server has since named: its shares count.
  EXPECT_EQ(f.refunds_issued_tax, 210);
  EXPECT_EQ(f.refunds_issued_service_charge, 100);
  EXPECT_EQ(f.total_tax, 420 - 210);
  EXPECT_EQ(f.total_service_charge, 200 - 100);
  EXPECT_EQ(f.cash_movements_out, 0);  // the correction takes the pay-out back
  ASSERT_EQ(r->cash_movements.size(), 2u);
  EXPECT_EQ(r->cash_movements[0].id, "m1");  // 07:00Z before 08:30Z
  EXPECT_EQ(r->cash_movements[0].note, "milk");
  EXPECT_EQ(r->cash_movements[0].moved_by_name, "Mona");
  EXPECT_EQ(r->cash_movements[1].corrects_kind, "pay_out");
  EXPECT_EQ(r->spot_views, (std::vector<SpotViewLineView>{{"V1", "Sara", std::nullopt, "2024-07-15T09:30:00Z", true, true}}));
}

TEST_F(LocalTillReportTest, TipWithoutFlagFollowsTheMethodText) {
  till("T1");
  sale("d", "T1", R"("total_amount":50,"tip_amount":25)");                               // method "cash"
  sale("e", "T1", R"("total_amount":50,"tip_amount":40,"payment_method":"Cash")");      // not cash
  const auto r = report("T1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->figures.cash_tips, 25);
  EXPECT_EQ(r->figures.non_cash_tips, 40);
}

// Refunds may name an order by its local key, by its server id, or both; the till report nets
// all of them out of the order's tax once, in the order they were issued.
TEST_F(LocalTillReportTest, RefundSharesUnderBothKeysAndAcrossTills) {
  till("T1");
  till("T2");
  sale("a", "T1", R"("total_amount":1000,"tax_amount":150,"service_charge_amount":100,"payment_legs":[{"method":"cash","amount":1000,"is_cash":true}])");
  name_sale("a", "SA");
  refund("r1", "a", "T1", 800, "2024-07-15T09:00:00Z");
  refund("r2", "SA", "T2", 800, "2024-07-15T12:30:00+03:00");  // 09:30Z, issued in the other till
  sale("v", "T1", R"("status":"refunded","total_amount":400,"tax_amount":56,"payment_legs":[{"method":"cash","amount":400,"is_cash":true}])");
  refund("r3", "v", "T1", 400, "2024-07-15T09:10:00Z");

  const auto t1 = report("T1");
  ASSERT_TRUE(t1);
  EXPECT_EQ(t1->figures.total_tax, 0);  // 150 - (120 + 30); the refunded order is not counted
  EXPECT_EQ(t1->figures.total_service_charge, 0);
  EXPECT_EQ(t1->figures.refunds_issued_count, 2u);
  EXPECT_EQ(t1->figures.refunds_issued_tax, 120 + 56);
  EXPECT_EQ(t1->figures.cash_in_refunded_sales, 400);
  EXPECT_EQ(t1->figures.computed_expected_cash, 1000 + 400 - 800 - 400);

  const auto t2 = report("T2");
  ASSERT_TRUE(t2);
  EXPECT_EQ(t2->figures.refunds_issued_tax, 30);  // the order's second refund
  EXPECT_EQ(t2->figures.refunds_issued_service_charge, 20);
  EXPECT_EQ(t2->figures.computed_expected_cash, -800);
}

TEST_F(LocalTillReportTest, QueuedSalesAndCountsOfWorkInFlight) {
  till("T1", R"("opening_cash":0,"status":"closed","closing_cash_system":5000)");
  // Queued and unseen: its cash joins the closing figure.
  sale("q", "T1", R"("total_amount":300,"payment_legs":[{"method":"cash","amount":300,"is_cash":true}])");
  queue("c-q", "create_order", "order", "q", "{}", "pending", "T1");
  // Acknowledged by the server although its command still stands: not queued.
  sale("k", "T1", R"("total_amount":900,"payment_legs":[{"method":"cash","amount":900,"is_cash":true}])");
  queue("c-k", "create_order", "order", "k", "{}", "inflight", "T1");
  name_sale("k", "SK");
  queue("other", "staff_drink", "", "", "{}", "pending", "T1");  // not a kind that counts
  ASSERT_TRUE(store->kv_set("sync:next:B1", "10"));
  exec("UPDATE ledger_orders SET ack_seq=12 WHERE okey='k'");

  const auto r = report("T1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->figures.expected_cash, 5300);
  EXPECT_EQ(r->figures.computed_expected_cash, 1200);
  EXPECT_EQ(r->open_op_count, 2u);      // the two create_order commands
  EXPECT_EQ(r->unconfirmed_count, 1u);  // "k": acknowledged, not yet in the feed (12 > 10)
}

// A till's figures hold commands the service has not taken while one of the kinds that change
// them waits here, in flight or dead; other kinds, other tills' and taken ones do not count.
TEST_F(LocalTillReportTest, CommandsStillQueuedForATillAreThoseThatChangeItsFigures) {
  till("T1");
  EXPECT_FALSE(till_has_queued_commands(*store, "T1"));
  queue("drink", "staff_drink", "", "", "{}", "pending", "T1");
  queue("elsewhere", "cash_movement", "", "", "{}", "pending", "T2");
  queue("taken", "cash_movement", "", "", "{}", "acked", "T1");
  EXPECT_FALSE(till_has_queued_commands(*store, "T1"));
  for (const char* status : {"pending", "inflight", "dead"}) {
    SCOPED_TRACE(status);
    exec("DELETE FROM outbox WHERE id='m'");
    queue("m", "cash_movement", "", "", "{}", status, "T1");
    EXPECT_TRUE(till_has_queued_commands(*store, "T1"));
  }
}

TEST_F(LocalTillReportTest, UnreadableTillJsonFallsToDefaults) {
  till("T1");
  exec("UPDATE ledger_tills SET raw='{oops' WHERE id='T1'");
  sale("a", "T1", R"("total_amount":100,"payment_legs":[{"method":"cash","amount":100,"is_cash":true}])");
  const auto r = report("T1");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->till.is_null());
  EXPECT_EQ(r->figures.expected_cash, 100);
  EXPECT_EQ(r->figures.method_lines.front().system_total, 100);
}

TEST_F(LocalTillReportTest, AColumnOfTheWrongTypeEndsTheReport) {
  till("T1");
  sale("a", "T1", R"("total_amount":100)");
  exec("UPDATE ledger_orders SET raw=x'00' WHERE okey='a'");
  auto locked = store->store_lock();
  auto r = ledger_till_report(ledger::ledger_conn(locked), "T1", {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, ErrorKind::internal);
  EXPECT_TRUE(r.error().detail.starts_with("db: ")) << r.error().detail;
}

// From the ledger, a large till is read a slice of orders to each hold of the store lock; the
// report is the one a single hold gives, with refunds reaching across slices and tills, and also
// while another thread writes between the holds (the reading starts over, at last in one hold).
TEST_F(LocalTillReportTest, FromLedgerInSlicesIsTheReportOfOneHold) {
  till("T1");
  till("T2");
  constexpr int kSales = 2'300;  // five slices
  ASSERT_TRUE(in_tx([&](ledger::LedgerConn db) -> Result<void> {
    for (int i = 0; i < kSales; ++i) {
      const std::string key = "s" + std::to_string(i);
      const std::string legs = i % 3 == 0 ? R"({"method":"card","amount":600,"is_cash":false})"
                                          : R"({"method":"cash","amount":600,"is_cash":true})";
      auto r = ledger::ledger_upsert(
          db, ledger::kOrder, key,
          sale_record(key, "T1", R"("total_amount":600,"tax_amount":60,"service_charge_amount":30,"payment_legs":[)" +
                                     legs + "]"),
          ledger::LedgerWriteOrigin::Local());
      if (!r) return fail(std::move(r.error()));
    }
    return {};
  }));
  sale("t2", "T2", R"("total_amount":1000,"tax_amount":100,"payment_legs":[{"method":"cash","amount":1000,"is_cash":true}])");
  name_sale("s5", "S5");
  name_sale("s2250", "S2250");
  refund("r1", "s5", "T1", 300, "2024-07-15T09:00:00Z");      // first slice, by local key
  refund("r2", "S5", "T2", 300, "2024-07-15T09:10:00Z");      // the same order by server id, elsewhere
  refund("r3", "S2250", "T1", 600, "2024-07-15T09:20:00Z");   // last slice, by server id
  refund("r4", "t2", "T1", 500, "2024-07-15T09:30:00Z");      // an order of the other till
  movement("m1", "T1", "pay_in", 100, "2024-07-15T09:00:00Z", R"("note":"float","moved_by_name":"Mona")");

  const auto one_hold = report("T1");
  ASSERT_TRUE(one_hold);
  EXPECT_EQ(one_hold->figures.refunds_issued_count, 3u);
  EXPECT_EQ(one_hold->figures.refunds_issued_tax, 30 + 60 + 50);
  EXPECT_EQ(one_hold->figures.total_tax, kSales * 60 - 60 - 60);  // s5 and s2250 refunded whole

  auto sliced = till_report_from_ledger(*store, "T1");
  ASSERT_TRUE(sliced && *sliced);
  EXPECT_EQ(**sliced, *one_hold);

  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop.load(); ++i) (void)store->kv_set("test:k", std::to_string(i));
  });
  for (int i = 0; i < 5; ++i) {
    auto while_written = till_report_from_ledger(*store, "T1");
    ASSERT_TRUE(while_written && *while_written);
    EXPECT_EQ(**while_written, *one_hold);
  }
  stop = true;
  writer.join();
}

// Refunds of sales in later slices, among the till's cash movements: a voided and a refunded sale
// keep their refunds' shares out of the till's tax; a sale named by its server id nets its own.
TEST_F(LocalTillReportTest, RefundsOfVoidedRefundedAndLaterSlicesAmongCashMovements) {
  till("T1");
  constexpr int kSales = 2'300;  // five slices, s0 first
  ASSERT_TRUE(in_tx([&](ledger::LedgerConn db) -> Result<void> {
    for (int i = 0; i < kSales; ++i) {
      const std::string key = "s" + std::to_string(i);
      const std::string status = i == 2100 ? "voided" : i == 1500 ? "refunded" : "completed";
      const std::string tax = i == 2200 ? "120" : "60";
      auto r = ledger::ledger_upsert(
          db, ledger::kOrder, key,
          sale_record(key, "T1", R"("status":")" + status + R"(","total_amount":600,"tax_amount":)" + tax +
                                     R"(,"payment_legs":[{"method":"cash","amount":600,"is_cash":true}])"),
          ledger::LedgerWriteOrigin::Local());
      if (!r) return fail(std::move(r.error()));
    }
    return {};
  }));
  name_sale("s2200", "S2200");
  refund("r1", "S2200", "T1", 300, "2024-07-15T09:00:00Z");
  refund("r2", "s2100", "T1", 600, "2024-07-15T09:10:00Z");
  refund("r3", "s1500", "T1", 600, "2024-07-15T09:20:00Z");
  movement("m1", "T1", "pay_out", -100, "2024-07-15T09:00:00Z");
  movement("m2", "T1", "correction", 100, "2024-07-15T09:05:00Z", R"("corrects_id":"m1")");

  const auto r = till_report_from_ledger(*store, "T1");
  ASSERT_TRUE(r && *r);
  const TillFigures& f = (*r)->figures;
  EXPECT_EQ(f.refunds_issued_count, 3u);
  EXPECT_EQ(f.refunds_issued_tax, 60 + 60 + 60);  // r1 is half of s2200's 120
  EXPECT_EQ(f.total_tax, (kSales - 3) * 60 + 120 - 60);  // only s2200 counts and nets its refund
  EXPECT_EQ(f.voided_amount, 600);
  EXPECT_EQ(f.cash_in_refunded_sales, 600);
  EXPECT_EQ(f.computed_expected_cash, (kSales - 1) * 600 - (300 + 600 + 600));
  EXPECT_EQ(f.cash_movements_out, 0);
  EXPECT_EQ(f.cash_movements_net, 0);
  ASSERT_EQ((*r)->cash_movements.size(), 2u);
  EXPECT_EQ((*r)->cash_movements[1].corrects_kind, "pay_out");
}

TEST_F(LocalTillReportTest, FromLedgerReadsTheCachedMethods) {
  till("T1");
  sale("a", "T1", R"("total_amount":100,"payment_method":"wallet","payment_legs":[{"method":"wallet","amount":100,"is_cash":false}])");
  ASSERT_TRUE(store->kv_set("catalog:payment_methods",
                            R"([{"id":"00000000-0000-4000-8000-0000000000a1","name":"wallet","is_cash":false},)"
                            R"({"id":"00000000-0000-4000-8000-0000000000c1","name":"drawer","is_cash":true}])"));
  const auto r = till_report_from_ledger(*store, "T1");
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->figures.method_lines, (std::vector<TillMethodLine>{{"drawer", "00000000-0000-4000-8000-0000000000c1", 0, 0, true},
                                                                         {"wallet", "00000000-0000-4000-8000-0000000000a1", 100, 1, false}}));
  EXPECT_TRUE(till_is_complete(*store, "T1"));
}

}  // namespace
}  // namespace velto::till
