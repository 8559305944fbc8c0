/*
 * Converts `payment_splits` between a parsed JSON value and its three-state list of legs.
 */
#include "core/orders/payment_split.h"

namespace velto::orders {

json::JsonResult<PaymentSplits> read_payment_splits(const json::Value& value) {
  return json::from_value<PaymentSplits>(value);
}

json::Value payment_splits_to_value(const PaymentSplits& splits) { return json::to_value(splits); }

}  // namespace velto::orders
