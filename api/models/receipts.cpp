/*
 * Turns parsed JSON into receipt records, and an order's payment legs into receipt payment rows.
 * The readers hand the value to json::from_value with their record type, so keys, defaults and
 * refusals are settled by each record's json_fields and the codec, not here.
 */
#include "api/models/receipts.h"

namespace velto::api {

json::JsonResult<std::vector<ReceiptLineView>> receipt_lines_from_value(const json::Value& value) {
  return json::from_value<std::vector<ReceiptLineView>>(value);
}

json::JsonResult<std::vector<ReceiptPartView>> receipt_parts_from_value(const json::Value& value) {
  return json::from_value<std::vector<ReceiptPartView>>(value);
}

json::JsonResult<std::vector<ReceiptModifierView>> receipt_modifiers_from_value(const json::Value& value) {
  return json::from_value<std::vector<ReceiptModifierView>>(value);
}

json::JsonResult<std::vector<ReceiptDealView>> receipt_deals_from_value(const json::Value& value) {
  return json::from_value<std::vector<ReceiptDealView>>(value);
}

json::JsonResult<std::vector<ReceiptPaymentView>> receipt_payments_from_value(const json::Value& value) {
  return json::from_value<std::vector<ReceiptPaymentView>>(value);
}

std::vector<ReceiptPaymentView> receipt_payments_from_legs(const std::vector<PaymentLeg>& legs) {
  std::vector<ReceiptPaymentView> rows;
  if (legs.size() < 2) return rows;
  rows.reserve(legs.size());
  // Rows keep the order of the legs. The braces fill by position, so swapping label and
  // amount_minor in ReceiptPaymentView would break this line.
  for (const PaymentLeg& leg : legs) rows.push_back({leg.method, leg.amount});
  return rows;
}

json::JsonResult<ReceiptView> receipt_view_from_value(const json::Value& value) {
  return json::from_value<ReceiptView>(value);
}

}  // namespace velto::api
