/*
 * Turns the loosely typed JSON of a settle into legs, an amount and a bill view, with a fallback
 * for each member that is missing or of the wrong type. The settle amount has to be known before
 * bill_from_json runs, since it becomes the view's total and decides whether the bill's own
 * figures are believed.
 */
#include "core/ledger/peer_settle.h"

#include <string>

#include "core/ledger/rows.h"

namespace velto::ledger {

namespace {

// Lives as long as the program, so member can hand out a reference even when the key is absent.
const json::Value kNull;

const json::Value& member(const json::Value& record, std::string_view key) {
  const json::Value* v = record.find(key);
  return v != nullptr ? *v : kNull;
}

}  // namespace

std::vector<SettleLeg> peer_payment_splits(std::span<const json::Value> splits) {
  std::vector<SettleLeg> legs;
  legs.reserve(splits.size());
  for (const json::Value& s : splits) {
    legs.push_back({std::string(json_text(s, "method").value_or("")), json_int(s, "amount").value_or(0)});
  }
  return legs;
}

std::optional<std::int64_t> peer_settle_amount(std::optional<std::int64_t> request_total, const json::Value& ticket) {
  if (request_total) return request_total;
  if (auto total = json_int(member(ticket, "bill"), "total")) return total;
  return json_int(ticket, "subtotal");
}

TicketBillView bill_from_json(const json::Value& bill, std::int64_t amount) {
  TicketBillView b;
  b.total = amount;
  b.service_charge_taxable = true;
  if (!bill.is_object()) {
    b.subtotal = amount;
    return b;
  }
  b.subtotal = json_int(bill, "subtotal").value_or(0);
  // A missing or non-integer total is an empty optional, which equals no amount, so all three
  // figures stay 0.
  if (json_int(bill, "total") == amount) {
    b.discount = json_int(bill, "discount_amount").value_or(0);
    b.service_charge = json_int(bill, "service_charge_amount").value_or(0);
    b.tax = json_int(bill, "tax_amount").value_or(0);
  }
  b.tax_rate = member(bill, "tax_rate").as_double().value_or(0.0);
  b.service_charge_rate = member(bill, "service_charge_rate").as_double().value_or(0.0);
  b.tax_inclusive = json_bool(bill, "tax_inclusive").value_or(false);
  b.service_charge_taxable = json_bool(bill, "service_charge_taxable").value_or(true);
  return b;
}

}  // namespace velto::ledger
