/*
 * Prices a ticket's bill by turning its floating-point rates and its discount into the decimal
 * settings of rules::tax_on_amount, which does the arithmetic.
 */
#include "core/ledger/ticket_views.h"

#include "base/decimal.h"
#include "rules/money.h"

namespace velto::ledger {

namespace {

rules::BillDiscount bill_discount_of(const std::optional<TicketDiscount>& discount) {
  if (!discount || !discount->value) return rules::BillDiscount::none();
  if (discount->kind == "fixed") return rules::BillDiscount::fixed(rules::decimal_from_f64(*discount->value));
  if (discount->kind == "percentage") {
    // Going through basis points fixes the rate at four decimals: 12.5 percent becomes 1250, which
    // at scale 4 is 0.1250.
    const auto bps = rules::rate_to_bps(*discount->value);
    return rules::BillDiscount::rate(Decimal::from_parts(static_cast<unsigned __int128>(bps), 4, false).value());
  }
  return rules::BillDiscount::none();
}

}  // namespace

TicketBillView ticket_bill_for_subtotal(std::int64_t subtotal, const TicketRates& rates,
                                        const std::optional<TicketDiscount>& discount, bool waive_service_charge) {
  const rules::BillDiscount bill_discount = bill_discount_of(discount);
  rules::BillSettings settings{.tax_rate = rules::decimal_from_f64(rates.tax_rate),
                               .service_charge_rate = rules::decimal_from_f64(rates.service_charge_rate),
                               .tax_inclusive = rates.tax_inclusive,
                               .service_charge_taxable = rates.service_charge_taxable};
  std::int64_t waived = 0;
  if (waive_service_charge) {
    // The waived amount must be taken while the real rate is still set. The rate is then zeroed
    // and the bill priced again below, so that tax and total come from a bill with no service
    // charge.
    waived = rules::tax_on_amount(subtotal, bill_discount, settings).service_charge_minor;
    settings.service_charge_rate = Decimal();
  }
  const rules::BillAmounts bill = rules::tax_on_amount(subtotal, bill_discount, settings);
  // Values are matched to TicketBillView by position, and neighbours share a type, so a swapped
  // pair would still compile. The rates are the caller's: a waived bill shows a service charge of
  // 0 beside its usual rate.
  return {bill.subtotal_minor,  bill.discount_minor,       bill.service_charge_minor, bill.tax_minor,
          bill.total_minor,     rates.tax_rate,            rates.service_charge_rate,  rates.tax_inclusive,
          rates.service_charge_taxable, waived};
}

}  // namespace velto::ledger
