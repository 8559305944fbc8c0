/*
 * Builds the order record for a settled ticket in a single pass. The bill's figures are copied,
 * not recalculated; what is decided here is the waiver fields, the cash flags and the shape of the
 * payment legs. Cash flags come from the given payment methods, not from the method's name alone.
 */
#include "core/ledger/settled_bill.h"

#include <cmath>
#include <utility>

#include "core/ledger/projection.h"

namespace velto::ledger {

namespace {

using json::Value;

// JSON has no form for NaN or infinity, so such a rate becomes null.
Value rate_json(double rate) { return std::isfinite(rate) ? Value(rate) : Value(); }

// A present but empty text stays an empty string; only an absent one becomes null.
Value text_or_null(const std::optional<std::string>& text) { return text ? Value(*text) : Value(); }

}  // namespace

json::Value project_settled_ticket(const SettledTicket& s, std::span<const menu::CachedPaymentMethod> methods) {
  const TicketBillView& bill = s.bill;
  const bool waived = s.service_charge_waived_by.has_value();
  json::Object o;
  o.set("id", Value(s.ticket_id));
  o.set("idempotency_key", Value(s.ticket_id));
  o.set("open_ticket_id", Value(s.ticket_id));
  o.set("branch_id", Value(s.branch_id));
  o.set("till_id", Value(s.till_id));
  o.set("shift_id", Value(s.till_id));
  o.set("teller_id", Value(s.teller_id));
  o.set("teller_name", Value(s.teller_name));
  o.set("status", Value("completed"));
  o.set("order_type", Value("dine_in"));
  o.set("subtotal", Value(bill.subtotal));
  o.set("discount_amount", Value(bill.discount));
  o.set("service_charge_amount", Value(bill.service_charge));
  o.set("tax_amount", Value(bill.tax));
  o.set("tax_inclusive", Value(bill.tax_inclusive));
  o.set("tax_rate_applied", rate_json(bill.tax_rate));
  // The waiver is tested first, so a waived charge gives 0.0 even when the bill's rate is not
  // finite.
  o.set("service_charge_rate_applied", waived ? Value(0.0) : rate_json(bill.service_charge_rate));
  o.set("service_charge_taxable_applied", Value(bill.service_charge_taxable));
  o.set("service_charge_waived_by", text_or_null(s.service_charge_waived_by));
  o.set("service_charge_waived_at", waived ? Value(s.created_at) : Value());
  o.set("service_charge_waived_amount", Value(bill.service_charge_waived_amount));
  o.set("total_amount", Value(bill.total));
  o.set("tip_amount", Value(s.tip_amount));
  o.set("tip_payment_method", text_or_null(s.tip_payment_method));
  // This only views the text inside s, which outlives the call below.
  const std::optional<std::string_view> tip_method =
      s.tip_payment_method ? std::optional<std::string_view>(*s.tip_payment_method) : std::nullopt;
  o.set("tip_is_cash", tip_is_cash_json(s.tip_amount, tip_method, s.payment_method, methods));
  o.set("payment_method", Value(s.payment_method));

  json::Array legs;
  if (s.legs.empty()) {
    // The single leg leaves the tip out: a total of 12129 with a tip of 300 gives a leg of 12129.
    legs.push_back(payment_leg_json(s.payment_method, bill.total, menu::method_is_cash(methods, s.payment_method)));
  } else {
    legs.reserve(s.legs.size());
    for (const SettleLeg& leg : s.legs) {
      // Each leg gets its own cash flag, so a split can mix card and cash.
      legs.push_back(payment_leg_json(leg.method, leg.amount, menu::method_is_cash(methods, leg.method)));
    }
  }
  o.set("payment_legs", Value(std::move(legs)));
  o.set("price_flagged", Value(false));
  o.set("created_at", Value(s.created_at));
  o.set("items", Value(json::Array()));
  return Value(std::move(o));
}

}  // namespace velto::ledger
