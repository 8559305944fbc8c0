/*
 * Pins the settled-ticket projection to exact JSON text for a split bill and a waived one, then
 * checks the edge values of rates, tip flag and amounts. Every test starts from the same ticket
 * and changes only the fields it is about. Comparing the full text means that a renamed, missing
 * or extra key fails, as does a change in a number's format.
 */
#include "core/ledger/settled_bill.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/json/json.h"

namespace velto::ledger {
namespace {

// The figures agree with each other: 10000 less 500 is 9500, 12% of that is 1140, and 14% of 10640
// is 1489.6, kept as 1489. Together 9500, 1140 and 1489 make 12129. The projection copies them, so
// a test that changes one must adjust the others itself.
SettledTicket ticket() {
  SettledTicket s;
  s.ticket_id = "tk-1";
  s.branch_id = "br-1";
  s.till_id = "till-1";
  s.teller_id = "u-1";
  s.teller_name = "Omar";
  s.payment_method = "card";
  s.bill = TicketBillView{.subtotal = 10000,
                          .discount = 500,
                          .service_charge = 1140,
                          .tax = 1489,
                          .total = 12129,
                          .tax_rate = 0.14,
                          .service_charge_rate = 0.12,
                          .tax_inclusive = false,
                          .service_charge_taxable = true,
                          .service_charge_waived_amount = 0};
  s.created_at = "2024-07-15T21:40:00+03:00";
  return s;
}

// Only the second entry sets is_cash; the first keeps its default, which the tests expect to read
// as not cash.
std::vector<menu::CachedPaymentMethod> methods() {
  menu::CachedPaymentMethod card;
  card.name = "card";
  menu::CachedPaymentMethod cash;
  cash.name = "cash";
  cash.is_cash = true;
  return {card, cash};
}

TEST(SettledBillProjectionTest, SplitSettlementWithCashTipIsTheGoldenText) {
  SettledTicket s = ticket();
  // The two legs add up to the total of 12129. The tip of 300 is outside them and must not appear
  // as a leg.
  s.legs = {{"card", 10000}, {"cash", 2129}};
  s.tip_amount = 300;
  s.tip_payment_method = "cash";
  const json::Value projected = project_settled_ticket(s, methods());
  EXPECT_EQ(json::to_string(projected),
            R"({"branch_id":"br-1","created_at":"2024-07-15T21:40:00+03:00","discount_amount":500,"id":"tk-1",)"
            R"("idempotency_key":"tk-1","items":[],"open_ticket_id":"tk-1","order_type":"dine_in",)"
            R"("payment_legs":[{"amount":10000,"is_cash":false,"method":"card"},)"
            R"({"amount":2129,"is_cash":true,"method":"cash"}],"payment_method":"card","price_flagged":false,)"
            R"("service_charge_amount":1140,"service_charge_rate_applied":0.12,"service_charge_taxable_applied":true,)"
            R"("service_charge_waived_amount":0,"service_charge_waived_at":null,"service_charge_waived_by":null,)"
            R"("shift_id":"till-1","status":"completed","subtotal":10000,"tax_amount":1489,"tax_inclusive":false,)"
            R"("tax_rate_applied":0.14,"teller_id":"u-1","teller_name":"Omar","till_id":"till-1","tip_amount":300,)"
            R"("tip_is_cash":true,"tip_payment_method":"cash","total_amount":12129})");
  EXPECT_EQ(projected.as_object()->size(), 30u);
}

TEST(SettledBillProjectionTest, WaivedServiceChargeWithoutLegsIsTheGoldenText) {
  SettledTicket s = ticket();
  s.branch_id = "";
  s.payment_method = "Cash";  // differs from "cash" in case only: not cash
  s.bill.service_charge = 0;
  s.bill.service_charge_waived_amount = 1140;
  // This is 12129 less the waived 1140, with the tax left at 1489.
  s.bill.total = 10989;
  // An empty text is still a waiver: the rate becomes 0.0 and the waiver time is filled in.
  s.service_charge_waived_by = "";
  // With no tip the cash flag is null, even though a tip method is named.
  s.tip_amount = 0;
  s.tip_payment_method = "cash";
  // No payment methods are known here, so the single leg is marked as not cash.
  const json::Value projected = project_settled_ticket(s, {});
  EXPECT_EQ(json::to_string(projected),
            R"({"branch_id":"","created_at":"2024-07-15T21:40:00+03:00","discount_amount":500,"id":"tk-1",)"
            R"("idempotency_key":"tk-1","items":[],"open_ticket_id":"tk-1","order_type":"dine_in",)"
            R"("payment_legs":[{"amount":10989,"is_cash":false,"method":"Cash"}],"payment_method":"Cash",)"
            R"("price_flagged":false,"service_charge_amount":0,"service_charge_rate_applied":0.0,)"
            R"("service_charge_taxable_applied":true,"service_charge_waived_amount":1140,)"
            R"("service_charge_waived_at":"2024-07-15T21:40:00+03:00","service_charge_waived_by":"",)"
            R"("shift_id":"till-1","status":"completed","subtotal":10000,"tax_amount":1489,"tax_inclusive":false,)"
            R"("tax_rate_applied":0.14,"teller_id":"u-1","teller_name":"Omar","till_id":"till-1","tip_amount":0,)"
            R"("tip_is_cash":null,"tip_payment_method":"cash","total_amount":10989})");
  EXPECT_EQ(projected.as_object()->size(), 30u);
}

TEST(SettledBillProjectionTest, RatesTipFlagAndBigAmounts) {
  SettledTicket s = ticket();
  // Neither rate is finite and there is no waiver yet, so both are expected as null.
  s.bill.tax_rate = std::numeric_limits<double>::quiet_NaN();
  s.bill.service_charge_rate = std::numeric_limits<double>::infinity();
  s.tip_amount = 50;  // no tip method: the payment method's flag
  s.bill.total = 5'000'000'000;  // beyond 32 bits: kept whole, never wrapped
  const json::Value projected = project_settled_ticket(s, methods());
  EXPECT_TRUE(projected.find("tax_rate_applied")->is_null());
  EXPECT_TRUE(projected.find("service_charge_rate_applied")->is_null());
  // The tip falls back to "card", which is known and not cash, so the flag is false and not null.
  EXPECT_EQ(*projected.find("tip_is_cash"), json::Value(false));
  EXPECT_TRUE(projected.find("tip_payment_method")->is_null());
  EXPECT_EQ(json::to_string(*projected.find("payment_legs")),
            R"([{"amount":5000000000,"is_cash":false,"method":"card"}])");

  // The same infinite rate now gives 0.0, because a waiver takes precedence over the bill's rate.
  // The text "0.0" also shows that it is written as a floating-point number, not as the integer 0.
  s.service_charge_waived_by = "manager-1";
  const json::Value waived = project_settled_ticket(s, methods());
  EXPECT_EQ(json::to_string(*waived.find("service_charge_rate_applied")), "0.0");
}

}  // namespace
}  // namespace velto::ledger
