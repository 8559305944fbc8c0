/*
 * Reads a parsed order through the field list OrderFull declares.
 */
#include "core/orders/order_full.h"

namespace velto::orders {

json::JsonResult<OrderFull> order_full_from_value(const json::Value& value) {
  return json::from_value<OrderFull>(value);
}

}  // namespace velto::orders
