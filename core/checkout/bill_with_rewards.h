// The bill of an open ticket with the loyalty rewards picked on the charge sheet, and the ticket's
// reward candidate lines. Pure: the caller hands in the ticket as the local caches hold it.
//
// bill_with_reward_lines:
// 1. candidate lines from the bill's lines (voided lines and lines without an id left out);
// 2. each redemption matched to its line (by ticket line id, else cart position; an unmatched one
//    covers nothing); the cover is the sum of min(max(amount, 0), amount / quantity x units);
// 3. the discount: none given keeps the ticket's own, "none" removes it, any other kind is taken
//    with the given value ("fixed" minor units, "percentage" a percent; a rate above 1 is read as a
//    percent); a kind without a value, or another word, is no discount;
// 4. priced (rules::tax_on_amount) on the ticket's subtotal less the cover with its rates; with the
//    waiver the service charge is 0 and `service_charge_waived_amount` holds what it would have.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/cart/reward_line_input.h"
#include "core/checkout/reward_lines.h"
#include "core/ledger/ticket_views.h"
#include "core/loyalty/checkout_redemption.h"

namespace velto::checkout {

using ledger::TicketDiscount;

// An open ticket as the bill needs it: its lines, its subtotal, rates and flags, its own discount.
struct OpenTicketBill {
  std::vector<TicketLineView> lines;
  std::int64_t subtotal = 0;
  double tax_rate = 0;
  double service_charge_rate = 0;
  bool tax_inclusive = false;
  bool service_charge_taxable = false;
  std::optional<TicketDiscount> own_discount;  // none when the ticket's record is not cached
};

// The ticket's rates and flags as its bill is priced with them.
ledger::TicketRates ticket_rates(const OpenTicketBill& ticket);

// The reward candidates of a ticket's lines, in order (ticket_reward_lines of a loaded ticket).
std::vector<cart::RewardLineInput> reward_candidate_lines_from_bill(std::span<const TicketLineView> lines);

ledger::TicketBillView bill_with_reward_lines(const OpenTicketBill& ticket,
                                      std::span<const loyalty::CheckoutRedemption> redemptions,
                                      const std::optional<std::string>& discount_kind,
                                      std::optional<double> discount_value, bool waive_service_charge);

}  // namespace velto::checkout
