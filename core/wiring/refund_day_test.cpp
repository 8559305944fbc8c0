// A day with a refund through the core against a FakeCloud on 127.0.0.1: a line of a discounted
// cash sale given back pays what the guest paid for it, never its list price, and the till's report
// afterwards prints a refunds line and a cash reconciliation whose figures add up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "api/models/order_test_fixtures.h"
#include "core/checkout/order_acts_test_fixture.h"
#include "core/checkout/refund_order.h"
#include "core/ledger_ops/order_lines_test_support.h"
#include "core/ledger_ops/refundable_lines.h"
#include "core/till_ops/till_report_layout.h"
#include "core/wiring/till_wiring.h"

namespace velto {
namespace {

using checkout::test::j;
using ledger_ops::test::line;
using ledger_ops::test::line_id;

constexpr std::string_view kSale = "22222222-2222-4222-8222-222222222222";

class RefundDayTest : public checkout::test::OrderActsFixture {
 protected:
  void SetUp() override {
    OrderActsFixture::SetUp();
    // 370.00 less 10 % = 333.00, in cash: the espresso (45.00), two cakes (160.00), a sandwich.
    sale("L1", R"("subtotal":37000,"discount_amount":3700,"total_amount":33300,)"
               R"("payment_legs":[{"amount":33300,"is_cash":true,"method":"cash"}])");
    name_sale("L1", kSale);
    json::Value order = api::test::parse_or_die(api::test::kMinimalOrder);
    order.set("subtotal", 37000);
    order.set("discount_amount", 3700);
    order.set("tax_amount", 0);
    order.set("total_amount", 33300);
    order.set("items", j("[" + line(1, "Espresso", 1, 4500, checkout::test::kFullLine) + "," +
                         line(2, "Cake", 2, 16000, checkout::test::kFullLine) + "," +
                         line(3, "Sandwich", 1, 16500, checkout::test::kFullLine) + "]"));
    cloud.script("GET", "/orders/" + std::string(kSale), [body = json::to_string(order)](const auto&) {
      velto::testing::Reply r;
      r.body = body;
      return r;
    });
    cloud.script("GET", "/refunds/order/" + std::string(kSale), [](const auto&) {
      velto::testing::Reply r;
      r.body = R"({"refund_count":0,"refunded_amount":0,"refunded_cash":0,"order_id":")" + std::string(kSale) +
               R"(","order_status":"completed","refundable_remaining":33300,"refunds":[],"total_amount":33300})";
      return r;
    });
    core->session().update([](session::SessionState& s) { s.snapshot.online = true; });
  }
  Result<void> refund_espresso(std::int64_t amount) {
    checkout::RefundOrderInput in{std::string(kSale), amount, "cash", "customer", std::nullopt, {{line_id(1), 1}},
                                  std::nullopt};
    return checkout::refund_order(store, core->session(), core->net(), in, DateTime::from_unix_millis(1721034000000),
                                  0, "en");
  }
};

TEST_F(RefundDayTest, ADiscountedLinePaysItsShareAndTheTillReportAddsUp) {
  // The sheet offers the espresso at what was paid for it: 40.50, not 45.00.
  auto lines = ledger_ops::order_for_refund(store, core->session(), core->net(), kSale, "en");
  ASSERT_TRUE(lines) << lines.error().display();
  ASSERT_EQ(lines->size(), 3u);
  EXPECT_EQ((*lines)[0].unit_price, 4050);
  // Its list price is more than it took; what it took goes back.
  EXPECT_EQ(refund_espresso(4500).error().display(), "invalid: amount: That is more than is left to refund.");
  ASSERT_TRUE(refund_espresso(4050));
  const auto payload = item_payload_with("\"lines\"");
  ASSERT_TRUE(payload);
  EXPECT_NE(payload->find(R"("amount":4050,"order_item_id":")" + line_id(1)), std::string::npos) << *payload;

  // The till's report: the refund is on it, and the drawer's figures add up to the expected cash.
  auto report = till_report_local(*core);
  ASSERT_TRUE(report) << report.error().display();
  EXPECT_EQ(report->refunds_cash, 4050);
  EXPECT_EQ(report->expected_cash, 33300 - 4050);
  const till_ops::TillReportLabels labels = till_ops::till_report_labels("en", *TimeZone::locate("Africa/Cairo"));
  const auto rows = till_ops::till_report_rows(*report, "EGP", labels, {});
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const till_ops::TillReportRow& r) {
    return r.left == "1 refund" && r.amount_minor == -4050;
  }));
  const auto from = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.left == labels.opening_cash; });
  const auto to = std::find_if(from, rows.end(), [&](const auto& r) { return r.left == labels.expected_cash; });
  ASSERT_NE(to, rows.end());
  __int128 sum = 0;
  bool refund_row = false;
  for (auto r = from; r != to; ++r) {
    ASSERT_TRUE(r->amount_minor) << r->left;
    sum += *r->amount_minor;
    refund_row = refund_row || (r->left == labels.refunds_cash && r->amount_minor == -4050);
  }
  EXPECT_TRUE(refund_row);
  EXPECT_EQ(static_cast<std::int64_t>(sum), report->expected_cash);
}

}  // namespace
}  // namespace velto
