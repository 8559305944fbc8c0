#include "core/checkout/bill_with_rewards.h"

#include "base/wide_int.h"
#include "core/loyalty/reward_board.h"
#include "rules/money.h"

namespace velto::checkout {

namespace {

rules::BillDiscount bill_discount_of(const std::optional<TicketDiscount>& discount) {
  if (!discount || !discount->value) return rules::BillDiscount::none();
  if (discount->kind == "fixed") return rules::BillDiscount::fixed(rules::decimal_from_f64(*discount->value));
  if (discount->kind == "percentage") {
    const auto bps = rules::rate_to_bps(*discount->value);
    return rules::BillDiscount::rate(Decimal::from_parts(static_cast<unsigned __int128>(bps), 4, false).value());
  }
  return rules::BillDiscount::none();
}

}  // namespace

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
  if (discount_kind) discount = TicketDiscount{*discount_kind, discount_value};
  const rules::BillDiscount bill_discount = bill_discount_of(discount);
  rules::BillSettings settings{.tax_rate = rules::decimal_from_f64(ticket.tax_rate),
                               .service_charge_rate = rules::decimal_from_f64(ticket.service_charge_rate),
                               .tax_inclusive = ticket.tax_inclusive,
                               .service_charge_taxable = ticket.service_charge_taxable};
  const std::int64_t base = saturate_i64(static_cast<i128>(ticket.subtotal) - cover);
  std::int64_t waived = 0;
  if (waive_service_charge) {
    waived = rules::tax_on_amount(base, bill_discount, settings).service_charge_minor;
    settings.service_charge_rate = Decimal();
  }
  const rules::BillAmounts bill = rules::tax_on_amount(base, bill_discount, settings);
  return {bill.subtotal_minor, bill.discount_minor, bill.service_charge_minor, bill.tax_minor, bill.total_minor,
          ticket.tax_rate,     ticket.service_charge_rate, ticket.tax_inclusive, ticket.service_charge_taxable,
          waived};
}

}  // namespace velto::checkout
