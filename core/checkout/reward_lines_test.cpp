/*
 * Runs reward_input_from_ticket_line over a four-line bill, keeps the candidates it returns and
 * compares the whole list, so a wrong field, a missing line or a changed order fails.
 */
#include "core/checkout/reward_lines.h"

#include <gtest/gtest.h>

namespace velto::checkout {
namespace {

TEST(RewardLinesTest, BillLinesBecomeCandidatesInBillOrder) {
  // The voided line has an id and the line without an id is not voided, so each reason for
  // skipping is tested alone.
  const std::vector<TicketLineView> bill = {
      {.id = "l1", .menu_item_id = "m1", .name = "Latte", .quantity = 2, .line_total_minor = 900, .combo = false},
      {.id = "l2", .name = "Soup", .quantity = 1, .line_total_minor = 500, .voided = true},
      {.id = "", .menu_item_id = "m3", .name = "No id", .quantity = 1, .line_total_minor = 100},
      {.id = "l4", .name = "Menu", .quantity = 1, .line_total_minor = 1500, .round_number = 2, .combo = true},
  };
  std::vector<cart::RewardLineInput> out;
  for (const TicketLineView& line : bill) {
    if (auto r = reward_input_from_ticket_line(line)) out.push_back(std::move(*r));
  }
  const std::vector<cart::RewardLineInput> want = {
      {.name = "Latte", .ticket_line_id = "l1", .item_id = "m1", .quantity = 2, .amount_minor = 900},
      {.name = "Menu", .ticket_line_id = "l4", .quantity = 1, .amount_minor = 1500, .combo = true},
  };
  EXPECT_EQ(out, want);
  EXPECT_FALSE(out[0].cart_index.has_value());
}

}  // namespace
}  // namespace velto::checkout
