/*
 * Runs the refund views against a test store and a scripted service, covering orders held in the
 * ledger, tills, orders known only to the service, and failures. Each test puts in rows or queued
 * commands, signs in where the session matters, then compares the whole result or its telling
 * fields. Several inputs are placed so that a wrong key, sort or filter would change the expected
 * ids or sums.
 */
#include "core/ledger_ops/order_refunds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ledger_ops/ledger_ops_test_fixture.h"

namespace velto::ledger_ops {
namespace {

constexpr std::string_view kOrder = "22222222-2222-4222-8222-222222222222";
constexpr std::string_view kOther = "99999999-9999-4999-8999-999999999999";
constexpr std::string_view kItem = "dddddddd-dddd-4ddd-8ddd-dddddddddddd";

// Reduces a list to its ids, so one comparison checks both which refunds are present and their
// order.
std::vector<std::string> ids(const std::vector<RefundView>& refunds) {
  std::vector<std::string> out;
  for (const auto& r : refunds) out.push_back(r.id);
  return out;
}

// A queued refund command's payload.
std::string refund_payload(std::string_view order, std::int32_t amount, std::string_view method,
                           std::string_view reason, std::string_view extra = "") {
  // extra is spliced in right after the reason's closing quote, so it must begin with a comma or
  // be empty.
  return R"({"request":{"amount":)" + std::to_string(amount) + R"(,"method":")" + std::string(method) +
         R"(","order_id":")" + std::string(order) + R"(","reason":")" + std::string(reason) + "\"" +
         std::string(extra) + "}}";
}

// Adds nothing to the shared fixture, which supplies the store, core and cloud used below; it only
// gives these tests their own suite name.
class OrderRefundsTest : public test::LedgerOpsFixture {};

TEST_F(OrderRefundsTest, AnOrderOnThisTerminalListsItsRefundsUnderBothKeys) {
  put_order("local-1", "t1", R"({"total_amount":1000,"status":"partially_refunded"})", std::string(kOrder));
  // The record's own order_id, "x", differs from the row's on purpose: rows are selected by the
  // column, not by the JSON. The trailing 7 in lines is there to test an element that is not an
  // object.
  put_refund("r1", kOrder, "t1", R"({"order_id":"x","amount":300,"method":"cash","is_cash":true,"reason":"goodwill",
      "note":" late ","issued_at":"2024-07-15T10:00:00+02:00","issued_by_name":"Ali",
      "lines":[{"order_item_id":"i1","item_name":"Latte","quantity":1,"amount":300,"restock":true},7]})");
  // Stored under the local key, while r1 is under the server id, so both queries are needed to
  // find them all. Its 07:00Z is earlier than r1's 10:00+02:00, which is 08:00Z.
  put_refund("r2", "local-1", "t1", R"({"amount":500,"method":"card","note":"   ","issued_at":"2024-07-15T07:00:00Z"})",
             "srv-r2");
  put_refund("r3", "local-1", "t1", R"({"amount":400,"issued_at":"soon"})");
  put_refund("r4", kOther, "t1", R"({"amount":1})");
  // The outbox item names r3 by its local key, which is what makes that row pending.
  queue("q1", "refund_order", "refund", "r3", "{}", "dead");
  sign_in(true);

  // Found by its server id and by its local key alike; the service is never asked.
  for (std::string_view id : {kOrder, std::string_view("local-1")}) {
    const auto view = order_refunds(store, core->session(), core->net(), id).value();
    EXPECT_EQ(view.order_id, kOrder);
    EXPECT_EQ(ids(view.refunds), (std::vector<std::string>{"r3", "srv-r2", "r1"}));  // unreadable time first
    EXPECT_EQ(view.order_status, "partially_refunded");
    EXPECT_EQ(view.total_amount, 1000);
    // 300, 500 and 400 add up to 1200; r4 belongs to another order and stays out. Only r1 is
    // marked as cash.
    EXPECT_EQ(view.refunded_amount, 1200);
    EXPECT_EQ(view.refunded_cash, 300);
    EXPECT_EQ(view.refundable_remaining, 0);  // refunded beyond the total: never negative
    EXPECT_TRUE(view.refunds[0].pending);     // its command is dead, still open
    EXPECT_FALSE(view.refunds[1].pending);
    EXPECT_EQ(view.refunds[1].note, std::nullopt);
    EXPECT_EQ(view.refunds[2].note, " late ");
    ASSERT_EQ(view.refunds[2].lines.size(), 2u);
    EXPECT_EQ(view.refunds[2].lines[0], (RefundLineView{"i1", "Latte", 1, 300, true}));
    EXPECT_EQ(view.refunds[2].lines[1], RefundLineView{});  // not an object: defaults
  }
  EXPECT_TRUE(cloud.requests().empty());
}

// Times are compared as instants: a's 10:00+02:00 is 08:00Z, so b at 09:00Z is newer although its
// text sorts first. c has no readable time and goes last.
TEST_F(OrderRefundsTest, ATillListsItsRefundsNewestFirst) {
  put_refund("a", "o1", "t1", R"({"amount":300,"is_cash":true,"issued_at":"2024-07-15T10:00:00+02:00"})");
  put_refund("b", "o2", "t1", R"({"amount":200,"issued_at":"2024-07-15T09:00:00Z"})");
  put_refund("c", "o3", "t1", "not json");
  put_refund("d", "o4", "t2", R"({"amount":50})");
  const auto view = till_refunds_local(store, "t1").value();
  EXPECT_EQ(view.till_id, "t1");
  EXPECT_EQ(ids(view.refunds), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(view.refund_count, 3);
  // c's unreadable record adds 0 but still counts as a refund, and d is on another till.
  EXPECT_EQ(view.refunded_total, 500);
  EXPECT_EQ(view.refunded_cash, 300);
  // A record that does not parse keeps its id and has defaults everywhere else.
  EXPECT_EQ(view.refunds[2], (RefundView{.id = "c"}));
}

TEST_F(OrderRefundsTest, AnOrderElsewhereNeedsAConnection) {
  // Signed in but offline, with nothing in the ledger, so the call must fail before any request is
  // sent.
  sign_in(false);
  auto offline = order_refunds(store, core->session(), core->net(), kOrder);
  ASSERT_FALSE(offline);
  EXPECT_EQ(offline.error(), VeltoError::offline(std::string(kRefundsNeedConnection)));
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(OrderRefundsTest, QueuedRefundsLieOverTheServiceAnswerWithTheirLinesAndCash) {
  // Flagging the voucher as cash shows that the flag comes from the cached method list and not
  // from the method's name.
  ASSERT_TRUE(store.kv_set("catalog:payment_methods", R"([{"id":"eeeeeeee-eeee-4eee-8eee-eeeeeeeeeee1","name":"voucher","is_cash":true},
                                                          {"id":"eeeeeeee-eeee-4eee-8eee-eeeeeeeeeee2","name":"card","is_cash":false}])"));
  cloud.script("GET", "/refunds/order/" + std::string(kOrder), [](const velto::testing::Request&) {
    velto::testing::Reply r;
    r.body = R"({"refund_count":1,"refunded_amount":300,"refunded_cash":0,"order_id":")" + std::string(kOrder) +
             R"(","order_status":"partially_refunded","refundable_remaining":700,"total_amount":1000,"refunds":[
        {"amount":300,"branch_id":"11111111-1111-4111-8111-111111111111","created_at":"2024-07-15T10:00:00+02:00",
         "id":"b1b1b1b1-b1b1-4b1b-8b1b-b1b1b1b1b1b1","is_cash":false,"issued_at":"2024-07-15T10:00:00+02:00",
         "issued_by":"44444444-4444-4444-8444-444444444444","issued_by_name":"Ali","method":"card","note":null,
         "order_id":")" + std::string(kOrder) + R"(","reason":"wrong_order",
         "shift_id":"33333333-3333-4333-8333-333333333333","till_id":"55555555-5555-4555-8555-555555555555",
         "lines":[{"amount":300,"id":"a1a1a1a1-a1a1-4a1a-8a1a-a1a1a1a1a1a1","item_name":"Latte",
                   "order_item_id":")" + std::string(kItem) + R"(","quantity":1,"restock":true}]}]})";
    return r;
  });
  const std::string lines =
      R"(,"lines":[{"amount":200,"order_item_id":")" + std::string(kItem) + R"(","quantity":2}],"note":" cold ")";
  // Queued ahead of q1 but with a later time, so finding q1 first in the result proves that queued
  // refunds are sorted by event time.
  queue("q2", "refund_order", "refund", "rk2", refund_payload(kOrder, 150, "card", "customer_request"), "pending",
        "2024-07-15T09:30:00Z");
  queue("q1", "refund_order", "refund", "rk1", refund_payload(kOrder, 200, "voucher", "late_or_undelivered", lines),
        "dead", "2024-07-15T09:00:00Z");
  // Its amount of 999 would stand out in the sums if another order's command slipped through.
  queue("q3", "refund_order", "refund", "rk3", refund_payload(kOther, 999, "cash", "goodwill"));
  // An undecodable payload must be left out without spoiling the commands around it.
  queue("q4", "refund_order", "refund", "rk4", "{not a payload");
  sign_in(true, "Mona");

  const auto view = order_refunds(store, core->session(), core->net(), kOrder).value();
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(ids(view.refunds), (std::vector<std::string>{"b1b1b1b1-b1b1-4b1b-8b1b-b1b1b1b1b1b1", "q1", "q2"}));
  // The service's +02:00 offset survives; the time is not converted to UTC.
  EXPECT_EQ(view.refunds[0].issued_at, "2024-07-15T10:00:00+02:00");
  EXPECT_FALSE(view.refunds[0].pending);
  // The service's 300 plus 200 and 150 queued make 650, and its remaining 700 falls by the queued
  // 350 to 350.
  EXPECT_EQ(view.refunded_amount, 650);
  EXPECT_EQ(view.refunded_cash, 200);  // the voucher is a cash method; the card is not
  EXPECT_EQ(view.refundable_remaining, 350);
  EXPECT_EQ(view.total_amount, 1000);

  const RefundView& q1 = view.refunds[1];
  EXPECT_TRUE(q1.pending);
  EXPECT_TRUE(q1.is_cash);
  EXPECT_EQ(q1.reason, "late_or_undelivered");
  EXPECT_EQ(q1.note, " cold ");
  EXPECT_EQ(q1.issued_by_name, "Mona");
  EXPECT_EQ(q1.issued_at, "2024-07-15T09:00:00Z");
  // A queued line has an empty item name and restock false.
  EXPECT_EQ(q1.lines, (std::vector<RefundLineView>{{std::string(kItem), "", 2, 200, false}}));
  const RefundView& q2 = view.refunds[2];
  EXPECT_FALSE(q2.is_cash);
  EXPECT_EQ(q2.reason, "customer_request");
  EXPECT_TRUE(q2.lines.empty());
}

// A 404 from the service must surface as a server error, not as an order without refunds.
TEST_F(OrderRefundsTest, AServiceFailurePassesOn) {
  cloud.script("GET", "/refunds/order/*", [](const velto::testing::Request&) {
    velto::testing::Reply r;
    r.status = 404;
    r.body = R"({"code":"not_found","error":"no such order"})";
    return r;
  });
  sign_in(true);
  const auto r = order_refunds(store, core->session(), core->net(), kOrder);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::server);
}

}  // namespace
}  // namespace velto::ledger_ops
