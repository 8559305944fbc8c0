/*
 * Reads payment legs from text or from a parsed value, and settles whether a leg counts as cash.
 */
#include "core/orders/payment_leg.h"

namespace velto::orders {

json::JsonResult<std::vector<PaymentLeg>> decode_payment_leg_list(json::TextReader& reader) {
  std::vector<PaymentLeg> legs;
  if (!json::Codec<std::vector<PaymentLeg>>::read(reader, legs)) return std::unexpected(reader.take_error());
  return legs;
}

json::JsonResult<std::vector<PaymentLeg>> payment_legs_from_value(const json::Value& value) {
  return json::from_value<std::vector<PaymentLeg>>(value);
}

bool payment_leg_is_cash(const PaymentLeg& leg, std::optional<bool> cached_method_is_cash) {
  // An explicit false also ends the search here, so a leg flagged false is not cash even when its
  // method is "cash".
  if (leg.is_cash.has_value()) return leg.is_cash.value();
  if (cached_method_is_cash) return *cached_method_is_cash;
  return leg.method == "cash";
}

}  // namespace velto::orders
