/*
 * Prices an open ticket in one pass, from its lines to the reward cover, the discount and the
 * reduced subtotal, and keeps no state between calls.
 */
#include "core/checkout/bill_with_rewards.h"

#include "base/wide_int.h"
#include "core/loyalty/reward_board.h"

namespace velto::checkout {

ledger::TicketRates ticket_rates(const OpenTicketBill& ticket) {
  return {ticket.tax_rate, ticket.service_charge_rate, ticket.tax_inclusive, ticket.service_charge_taxable};
}

std::vector<cart::RewardLineInput> reward_candidate_lines_from_bill(std::span<const TicketLineView> lines) {
  std::vector<cart::RewardLineInput> out;
  for (const TicketLineView& line : lines) {
    if (auto input = reward_input_from_ticket_line(line)) out.push_back(std::move(*input));
  }
  return out;
}

ledger::TicketBillView bill_with_reward_lines(const OpenTicketBill& ticket,
                                      std::span<const loyalty::CheckoutRedemption> redemptions,
                                      const std::optional<std::string>& discount_kind,
                                      std::optional<double> discount_value, bool waive_service_charge) {
  const auto candidates = reward_candidate_lines_from_bill(ticket.lines);
  const std::int64_t cover = loyalty::reward_cover_minor(candidates, redemptions);
  std::optional<TicketDiscount> discount = ticket.own_discount;
  // A given kind replaces the ticket's own discount whole. "percentage" without a value therefore
  // does not fall back to a cached fixed 100.
  if (discount_kind) discount = TicketDiscount{*discount_kind, discount_value};
  // Subtracting in i128 avoids signed 64-bit overflow, and the result is then clamped to the int64
  // range. A subtotal of 2000 with a cover of 600 prices 1400.
  const std::int64_t base = saturate_i64(static_cast<i128>(ticket.subtotal) - cover);
  return ledger::ticket_bill_for_subtotal(base, ticket_rates(ticket), discount, waive_service_charge);
}

}  // namespace velto::checkout
