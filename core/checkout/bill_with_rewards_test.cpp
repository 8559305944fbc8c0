/*
 * Checks the bill against one hand-made ticket, first varying the redemptions and then the
 * discount and waiver. Both tests build a fresh ticket per call, so no case affects another.
 */
#include "core/checkout/bill_with_rewards.h"

#include <gtest/gtest.h>

namespace velto::checkout {
namespace {

OpenTicketBill ticket() {
  OpenTicketBill t;
  // Three units for 900 make one Tea worth 300, the figure behind the expected covers.
  t.lines.push_back({.id = "l1", .menu_item_id = "i1", .name = "Tea", .quantity = 3, .line_total_minor = 900});
  t.lines.push_back({.id = "l2", .menu_item_id = "i2", .name = "Cake", .quantity = 1, .line_total_minor = 1100,
                     .voided = true});
  t.subtotal = 2000;
  t.service_charge_rate = 0.1;
  t.own_discount = TicketDiscount{"fixed", 100.0};
  return t;
}

TEST(BillWithRewardsTest, RewardsComeOffTheSubtotalUpToTheLinesWorth) {
  struct Case {
    std::vector<loyalty::CheckoutRedemption> redemptions;
    std::int64_t subtotal;
  };
  // Two Teas take 2 x 300 = 600 off 2000 and leave 1400. Four would be 1200, but the line caps the
  // cover at 900, which leaves 1100.
  const Case cases[] = {
      {{}, 2000},
      {{{0, "l1", 2}}, 1400},
      {{{0, "l1", 4}}, 1100},
      {{{0, "l2", 1}}, 2000},  // a voided line takes no reward
      {{{0, "gone", 1}}, 2000},
  };
  for (const Case& c : cases) {
    const ledger::TicketBillView bill = bill_with_reward_lines(ticket(), c.redemptions, std::nullopt, std::nullopt, false);
    EXPECT_EQ(bill.subtotal, c.subtotal);
    EXPECT_EQ(bill.discount, 100);  // the ticket's own discount stays
    // The charge is 10% of the discounted subtotal: 190, 130 or 100 here, so the integer division
    // drops nothing.
    EXPECT_EQ(bill.service_charge, (c.subtotal - 100) / 10);
    EXPECT_EQ(bill.total, bill.subtotal - 100 + bill.service_charge);
  }
}

TEST(BillWithRewardsTest, TheDiscountAndWaiverFollowTheArguments) {
  EXPECT_EQ(bill_with_reward_lines(ticket(), {}, std::string("none"), std::nullopt, false).discount, 0);
  EXPECT_EQ(bill_with_reward_lines(ticket(), {}, std::string("percentage"), 10.0, false).discount, 200);
  EXPECT_EQ(bill_with_reward_lines(ticket(), {}, std::string("percentage"), std::nullopt, false).discount, 0);
  EXPECT_EQ(bill_with_reward_lines(ticket(), {}, std::string("other"), 5.0, false).discount, 0);
  const ledger::TicketBillView waived = bill_with_reward_lines(ticket(), {}, std::nullopt, std::nullopt, true);
  EXPECT_EQ(waived.service_charge, 0);
  // The waived amount is worked out after the discount: 10% of 2000 - 100.
  EXPECT_EQ(waived.service_charge_waived_amount, 190);
  EXPECT_EQ(waived.total, 1900);
  EXPECT_EQ(reward_candidate_lines_from_bill(ticket().lines).size(), 1u);
}

}  // namespace
}  // namespace velto::checkout
