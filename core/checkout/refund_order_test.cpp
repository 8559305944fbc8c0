#include "core/checkout/refund_order.h"

#include <gtest/gtest.h>

#include "core/checkout/order_acts_test_fixture.h"
#include "core/checkout/void_order.h"
#include "core/ledger_ops/order_lines_test_support.h"
#include "core/orders/order_detail.h"
#include "core/session/approval_use.h"
#include "core/session/session.h"

namespace velto::checkout {
namespace {

using ledger_ops::test::line;
using ledger_ops::test::line_id;
using test::approval;
using test::j;
using Names = std::vector<std::string>;

constexpr std::string_view kRefundedSale = "22222222-2222-4222-8222-222222222222";

class RefundOrderTest : public test::OrderActsFixture {
 protected:
  // Issued at 09:00:00 UTC, or `later_s` seconds after (each issue time makes a refund of its own).
  Result<void> refund(RefundOrderInput input, std::int64_t later_s = 0) {
    return refund_order(store, core->session(), core->net(), input,
                        DateTime::from_unix_millis(1721034000000 + later_s * 1000), 0, "en");
  }
  static RefundOrderInput input(std::string order_id, std::int64_t amount = 500) {
    return RefundOrderInput{std::move(order_id), amount, "cash", "customer", std::nullopt, {}, std::nullopt};
  }
  std::int64_t refunds() { return count("SELECT COUNT(*) FROM ledger_refunds"); }
};

// A sale charged here and since accepted by the service is refunded by its server id, under the
// client reference Python's uuid.uuid5(uuid.NAMESPACE_OID, "refund:L1:500:cash:2024-07-15T09:00:00Z")
// gives.
TEST_F(RefundOrderTest, QueuesTheRefundOfTheSalesServerIdWithItsRow) {
  sale("L1");
  name_sale("L1", kRefundedSale);
  auto rx = store.store_subscribe_changes();
  auto in = input("L1");
  in.note = " too cold ";
  ASSERT_TRUE(refund(in));

  constexpr std::string_view ref = "0e015fcf-01ed-5da9-abcc-c7b846d8c695";
  auto it = item("L1:refund:" + std::string(ref));
  ASSERT_TRUE(it);
  EXPECT_EQ(it->op_type, "refund_order");
  EXPECT_EQ(it->idempotency_key, ref);
  EXPECT_EQ(it->payload, R"({"request":{"amount":500,"client_ref":")" + std::string(ref) +
                             R"(","issued_at":"2024-07-15T09:00:00Z","method":"cash","note":"too cold","order_id":")" +
                             std::string(kRefundedSale) + R"(","reason":"customer_request","till_id":")" +
                             std::string(test::kActsTill) + R"("}})");
  EXPECT_EQ(it->till_id, std::string(test::kActsTill));
  EXPECT_EQ(it->entity_type, "refund");
  EXPECT_EQ(it->entity_id, std::string(ref));

  auto locked = store.store_lock();
  auto row = ledger::ledger_get(ledger::ledger_conn(locked), ledger::kRefund, ref).value();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->origin, "local");
  EXPECT_EQ(row->raw, j(R"({"amount":500,"branch_id":"B1","client_ref":")" + std::string(ref) +
                        R"(","created_at":"2024-07-15T09:00:00Z","id":")" + std::string(ref) +
                        R"(","is_cash":true,"issued_at":"2024-07-15T09:00:00Z","issued_by_name":"Mona","lines":[],)"
                        R"("method":"cash","note":"too cold","order_id":"L1","reason":"customer_request","till_id":")" +
                        std::string(test::kActsTill) + R"("})"));
  EXPECT_EQ(rx.try_recv().message, (Names{"orders", "outbox", "refunds", "tills"}));
}

TEST_F(RefundOrderTest, RefusalsWriteNothing) {
  sale("Q1");  // charged here, not yet accepted: no server id
  sale("L1");
  name_sale("L1", kRefundedSale);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    RefundOrderInput in;
    const char* error;
  };
  auto other = input("L1");
  other.reason = "other";
  const Case cases[] = {
      {"signed out", [this] { velto::test::sign_out(*core); }, input("L1"), "auth required: not signed in"},
      {"nothing to give back", [] {}, input("L1", 0), "invalid: amount: a refund gives back at least 1"},
      {"less than nothing", [] {}, input("L1", -5), "invalid: amount: a refund gives back at least 1"},
      {"beyond the request's field", [] {}, input("L1", 2147483648),
       "invalid: amount: amount 2147483648 does not fit a 32-bit amount"},
      {"a queued sale", [] {}, input("Q1"),
       "invalid: order_id: a refund names a SYNCED sale; a queued one has no server id yet"},
      {"an unknown id that is no UUID", [] {}, input("nope"),
       "invalid: order_id: a refund names a SYNCED sale; a queued one has no server id yet"},
      {"no till", [this] { ASSERT_TRUE(store.kv_delete(till::device_till_key(test::kTeller))); }, input("L1"),
       "invalid: shift: a refund is cash leaving a drawer; open a shift first"},
      {"a closed till", [this] { open_till(test::kActsTill, "closed"); }, input("L1"),
       "invalid: shift: a refund is cash leaving a drawer; open a shift first"},
      {"a till opened offline", [this] { open_till("local-till", "open"); }, input("L1"),
       "invalid: till_id: the open shift has no server id"},
      {"other without a note", [] {}, other, "invalid: note: say why: a note is required when the reason is other"},
      {"no right", [this] { grant({}); }, input("L1"), "forbidden: refunds/This needs a manager's approval."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    auto r = refund(c.in);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
    EXPECT_EQ(written(), 0);
    SetUp();
  }
  // The mirror images: the sale once accepted, by either id, on the open till.
  ASSERT_TRUE(refund(input("L1")));
  ASSERT_TRUE(refund(input(std::string(kRefundedSale), 300)));
  EXPECT_EQ(refunds(), 2);
}

// What this terminal holds of a sale caps its refunds: the total less every refund it holds,
// whether queued here or already known from the service.
TEST_F(RefundOrderTest, ARefundStaysWithinWhatTheSaleHasLeft) {
  constexpr std::string_view kOtherSale = "33333333-3333-4333-8333-333333333333";
  const std::string over = "invalid: amount: That is more than is left to refund.";
  sale("L1");  // a total of 1,000
  name_sale("L1", kRefundedSale);
  auto refused = [&](RefundOrderInput in) {
    const std::int64_t before = refunds();
    auto r = refund(in);
    EXPECT_EQ(refunds(), before);
    return r ? std::string("ok") : r.error().display();
  };
  EXPECT_EQ(refused(input("L1", 5000)), over);
  ASSERT_TRUE(refund(input("L1", 900)));
  EXPECT_EQ(refused(input(std::string(kRefundedSale), 900)), over);  // by either id
  EXPECT_EQ(refused(input("L1", 101)), over);
  ASSERT_TRUE(refund(input(std::string(kRefundedSale), 100)));
  EXPECT_EQ(refused(input("L1", 1)), over);

  // The mirror image: a refund of 600 the service reported, on a sale charged on another till.
  put(ledger::kOrder, kOtherSale,
      j(R"({"id":")" + std::string(kOtherSale) + R"(","branch_id":"B1","status":"completed","total_amount":1000})"),
      ledger::LedgerWriteOrigin::ServerFeed(5));
  put(ledger::kRefund, "44444444-4444-4444-8444-444444444444",
      j(R"({"id":"44444444-4444-4444-8444-444444444444","order_id":")" + std::string(kOtherSale) +
        R"(","amount":600,"method":"cash","is_cash":true,"issued_at":"2024-07-15T08:30:00Z"})"),
      ledger::LedgerWriteOrigin::ServerFeed(6));
  EXPECT_EQ(refused(input(std::string(kOtherSale), 401)), over);
  ASSERT_TRUE(refund(input(std::string(kOtherSale), 400)));
  EXPECT_EQ(refunds(), 4);
}

// A voided sale gives nothing back, whether it was voided here or on the service.
TEST_F(RefundOrderTest, AVoidedSaleIsNotRefunded) {
  constexpr std::string_view kVoidedThere = "55555555-5555-4555-8555-555555555555";
  const std::string voided = "invalid: order_id: This sale is already voided.";
  sale("L1");
  name_sale("L1", kRefundedSale);
  ASSERT_TRUE(void_order(store, core->session(), VoidOrderInput{"L1", "mistake", std::nullopt, std::nullopt},
                         DateTime::from_unix_millis(1721034000000), 0, "en"));
  put(ledger::kOrder, kVoidedThere,
      j(R"({"id":")" + std::string(kVoidedThere) + R"(","branch_id":"B1","status":"voided","total_amount":1000})"),
      ledger::LedgerWriteOrigin::ServerFeed(5));
  for (const std::string& id : {std::string("L1"), std::string(kRefundedSale), std::string(kVoidedThere)}) {
    SCOPED_TRACE(id);
    auto r = refund(input(id, 100));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), voided);
  }
  EXPECT_EQ(refunds(), 0);
}

// A right to refund one's own sales alone weighs whose sale it is, as the sale panel does: the
// teller's own is refunded, a colleague's asks a manager and nothing is written.
TEST_F(RefundOrderTest, ARightToRefundOwnSalesWeighsWhoseSaleItIs) {
  grant({"refunds.create"});
  core->session().update([](session::SessionState& state) { state.authz->limits["refunds.create"].own = true; });
  constexpr std::string_view kColleaguesSale = "33333333-3333-4333-8333-333333333333";
  sale("L1", R"("total_amount":1000,"teller_id":")" + std::string(test::kTeller) + R"(")");
  name_sale("L1", kRefundedSale);
  sale("L2", R"("total_amount":1000,"teller_id":"44444444-4444-4444-8444-444444444444")");
  name_sale("L2", kColleaguesSale);
  auto colleagues = refund(input("L2"));
  ASSERT_FALSE(colleagues);
  EXPECT_EQ(colleagues.error().kind, ErrorKind::forbidden);
  EXPECT_EQ(written(), 0);
  ASSERT_TRUE(refund(input("L1"))) << "her own sale";
  EXPECT_EQ(refunds(), 1);
}

// The approval that let a refund through is spent on that refund: a second refund cannot use it,
// and it covers no more than its amount.
TEST_F(RefundOrderTest, AnApprovalLetsOneRefundThrough) {
  grant({}, {"refunds.create"});
  auto in = input(std::string(kRefundedSale), 500);
  in.approval = approved("refunds.create", 400, std::nullopt, session::order_target(kRefundedSale));
  auto over = refund(in);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().kind, ErrorKind::forbidden);

  in.approval = approved("refunds.create", 500, std::nullopt, session::order_target(kRefundedSale));
  ASSERT_TRUE(refund(in));
  EXPECT_NE(item_payload_with(R"("approval":{"amount_minor":500)"), std::nullopt);

  clock.advance(std::chrono::seconds(1));
  in.amount = 400;
  auto reused = refund(in);
  ASSERT_FALSE(reused);
  EXPECT_EQ(reused.error().kind, ErrorKind::forbidden);
  EXPECT_EQ(refunds(), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 1);
}

// The refund's mirror of the void's: a hand-made approval, or one older than 30 days, gives
// nothing back; a fresh one from the PIN check does.
TEST_F(RefundOrderTest, AHandMadeOrOldApprovalGivesNothingBack) {
  grant({}, {"refunds.create"});
  auto in = input(std::string(kRefundedSale), 500);
  const api::ApprovalView old = approved("refunds.create", 500, std::nullopt, session::order_target(kRefundedSale));
  in.approval = approval("A1", "refunds.create", 500);
  EXPECT_EQ(refund(in).error().display(), "forbidden: refunds/This needs a manager's approval.");
  clock.advance(std::chrono::days(30) + std::chrono::milliseconds(1));
  in.approval = old;
  EXPECT_EQ(refund(in).error().display(), "forbidden: refunds/This needs a manager's approval.");
  EXPECT_EQ(written(), 0);
  in.approval = approved("refunds.create", 500, std::nullopt, session::order_target(kRefundedSale));
  ASSERT_TRUE(refund(in));
  EXPECT_EQ(refunds(), 1);
}

// Picked lines share the amount by their value; a pick beyond what is left is refused.
TEST_F(RefundOrderTest, PickedLinesShareTheAmount) {
  json::Value order = api::test::parse_or_die(api::test::kMinimalOrder);
  order.set("items", j("[" + line(1, "Latte", 2, 600, test::kFullLine) + "," + line(2, "Cake", 1, 400, test::kFullLine) + "]"));
  cloud.script("GET", "/orders/" + std::string(kRefundedSale), [body = json::to_string(order)](const auto&) {
    velto::testing::Reply r;
    r.body = body;
    return r;
  });
  cloud.script("GET", "/refunds/order/" + std::string(kRefundedSale), [](const auto&) {
    velto::testing::Reply r;
    r.body = R"({"refund_count":0,"refunded_amount":0,"refunded_cash":0,"order_id":")" + std::string(kRefundedSale) +
             R"(","order_status":"completed","refundable_remaining":1000,"refunds":[],"total_amount":1000})";
    return r;
  });
  core->session().update([](session::SessionState& s) { s.snapshot.online = true; });

  // The sale took 1,140 (tax on top) for lines listed at 1,000: the cake paid 456 of it, and its
  // refund gives back no more than that.
  auto cake = input(std::string(kRefundedSale), 457);
  cake.picks = {{line_id(2), 1}};
  EXPECT_EQ(refund(cake).error().display(), "invalid: amount: That is more than is left to refund.");
  EXPECT_EQ(refunds(), 0);

  auto in = input(std::string(kRefundedSale));
  in.picks = {{line_id(1), 2}, {line_id(2), 1}, {line_id(9), 0}};  // a pick of 0 counts as none
  ASSERT_TRUE(refund(in));
  auto payload = json::parse(item_payload_with("\"lines\"").value()).value();
  EXPECT_EQ(*payload.find("request")->find("lines"),
            j(R"([{"amount":300,"order_item_id":")" + line_id(1) + R"(","quantity":2},)"
              R"({"amount":200,"order_item_id":")" + line_id(2) + R"(","quantity":1}])"));

  struct Case {
    std::vector<RefundLinePick> picks;
    const char* error;
  };
  const Case cases[] = {
      {{{line_id(1), 1}}, "invalid: line: fewer of that item are left to refund"},  // the queued refund took both
      {{{line_id(7), 1}}, "invalid: line: that item is not on this sale"},
  };
  for (const auto& c : cases) {
    in.picks = c.picks;
    auto r = refund(in);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
  }
  EXPECT_EQ(refunds(), 1);
}

// Three hibiscus of "3 for 100.00", given back one at a time at what the refund sheet offers
// for one, pay back the 100.00 the sale took, and the sale then reads refunded.
TEST_F(RefundOrderTest, ASaleGivenBackItemByItemPaysBackItsTotal) {
  constexpr std::string_view kKey = "99999999-9999-4999-8999-999999999999";  // the terminal's key for it
  sale(kKey, R"("branch_id":"11111111-1111-4111-8111-111111111111","total_amount":10000,"subtotal":10000,)"
             R"("discount_amount":500,"order_number":1,"order_type":"takeaway",)"
             R"("teller_id":")" + std::string(test::kTeller) + R"(","teller_name":"Mona","shift_id":")" +
             std::string(test::kActsTill) + R"(","tax_amount":0,"payment_legs":[],"items":[)" +
             line(1, "Hibiscus", 3, 10500, test::kFullLine) + "]");
  name_sale(kKey, kRefundedSale);
  std::vector<std::int64_t> amounts;
  for (int i = 0; i < 3; ++i) {
    auto rows = ledger_ops::order_for_refund(store, core->session(), core->net(), kRefundedSale, "en");
    ASSERT_TRUE(rows) << rows.error().display();
    ASSERT_EQ(rows->size(), 1u);
    amounts.push_back(ledger_ops::refund_value((*rows)[0], 1));
    auto in = input(std::string(kRefundedSale), amounts.back());
    in.picks = {{line_id(1), 1}};
    ASSERT_TRUE(refund(in, 60 * i)) << i;
  }
  EXPECT_EQ(amounts, (std::vector<std::int64_t>{3333, 3333, 3334}));
  EXPECT_EQ(count("SELECT SUM(amount) FROM ledger_refunds"), 10000);
  auto detail = orders::order_detail_local(store, kRefundedSale);
  ASSERT_TRUE(detail && *detail);
  EXPECT_EQ((*detail)->order.status, "refunded");
}

TEST(AllocateRefundAmountTest, SharesFollowTheLinesValue) {
  using V = std::vector<std::int64_t>;
  EXPECT_EQ(allocate_refund_amount(500, V{600, 400}), (V{300, 200}));
  EXPECT_EQ(allocate_refund_amount(2000, V{600, 400}), (V{600, 400}));
  EXPECT_EQ(allocate_refund_amount(100, V{100, 100, 100}), (V{33, 33, 34}));
  EXPECT_EQ(allocate_refund_amount(500, V{-600, 400}), (V{0, 400}));
  EXPECT_EQ(allocate_refund_amount(500, V{0, 0}), (V{0, 0}));
  const std::int64_t big = std::numeric_limits<std::int64_t>::max() / 2;
  EXPECT_EQ(allocate_refund_amount(big, V{big, big}), (V{2305843009213693951, 2305843009213693952}));
}

}  // namespace
}  // namespace velto::checkout
