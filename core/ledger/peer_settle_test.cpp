/*
 * Runs the settle helpers over small JSON texts, mostly ones with members that are absent, of the
 * wrong type or out of range. The tables spell out whole results, so a changed fallback shows as a
 * plain mismatch. SCOPED_TRACE or the streamed index names the row that failed.
 */
#include "core/ledger/peer_settle.h"

#include <gtest/gtest.h>

#include "base/json/json.h"

namespace velto::ledger {
namespace {

TEST(PeerSettleTest, PaymentSplits) {
  // The fourth amount is one above INT64_MAX and reads 0, while the last is exactly INT64_MIN and
  // must survive.
  const json::Value splits = json::parse(
                                 R"([{"method":"card","amount":1500},{"amount":-200},{"method":7,"amount":1.5},
                                     {"method":"cash","amount":9223372036854775808},{"method":"","amount":-9223372036854775808}])")
                                 .value();
  const std::vector<SettleLeg> legs = peer_payment_splits(*splits.as_array());
  // Fatal on purpose: the loop indexes expected by the positions of legs, so a longer result would
  // run past its end.
  ASSERT_EQ(legs.size(), 5u);
  const std::vector<std::pair<std::string, std::int64_t>> expected = {
      {"card", 1500}, {"", -200}, {"", 0}, {"cash", 0}, {"", INT64_MIN}};
  for (std::size_t i = 0; i < legs.size(); ++i) {
    EXPECT_EQ(legs[i].method, expected[i].first) << i;
    EXPECT_EQ(legs[i].amount, expected[i].second) << i;
  }
}

TEST(PeerSettleTest, SettleAmountWithoutSplits) {
  struct Case {
    std::optional<std::int64_t> request_total;
    const char* ticket;
    std::optional<std::int64_t> amount;
  };
  // A total given as text is passed over for the subtotal of 900; a fractional subtotal beside a
  // bill that is an array leaves no amount.
  const Case cases[] = {
      {2500, R"({"subtotal":900,"bill":{"total":3000}})", 2500},  // the request's total over the bill's
      {std::nullopt, R"({"subtotal":900,"bill":{"total":3000}})", 3000},
      {std::nullopt, R"({"subtotal":900,"bill":{"total":"3000"}})", 900},
      {std::nullopt, R"({"subtotal":9.5,"bill":[]})", std::nullopt},
      {std::nullopt, "null", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticket);
    EXPECT_EQ(peer_settle_amount(c.request_total, json::parse(c.ticket).value()), c.amount);
  }
}

TEST(PeerSettleTest, BillFromJson) {
  struct Case {
    const char* bill;
    std::int64_t amount;
    TicketBillView view;
  };
  // These figures add up to the total: 3000 - 100 + 300 + 420 = 3620.
  const char* full = R"({"subtotal":3000,"discount_amount":100,"service_charge_amount":300,"tax_amount":420,
      "total":3620,"tax_rate":0.14,"service_charge_rate":0.1,"tax_inclusive":true,"service_charge_taxable":false})";
  const Case cases[] = {
      {full, 3620, {3000, 100, 300, 420, 3620, 0.14, 0.1, true, false, 0}},
      // Another total: its discount, service charge and tax would not add up to the amount.
      {full, 3500, {3000, 0, 0, 0, 3500, 0.14, 0.1, true, false, 0}},
      {R"({"total":50})", 50, {0, 0, 0, 0, 50, 0.0, 0.0, false, true, 0}},
      {"null", 700, {700, 0, 0, 0, 700, 0.0, 0.0, false, true, 0}},
      {"[1]", 700, {700, 0, 0, 0, 700, 0.0, 0.0, false, true, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bill);
    EXPECT_EQ(bill_from_json(json::parse(c.bill).value(), c.amount), c.view);
  }
  EXPECT_EQ(default_void_reason(), "other");
}

}  // namespace
}  // namespace velto::ledger
