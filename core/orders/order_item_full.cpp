/*
 * Builds full order lines from JSON values that are already parsed.
 */
#include "core/orders/order_item_full.h"

namespace velto::orders {

// Fails the build when json_fields() gains or loses an entry, which would shift the array form's
// positions.
static_assert(std::tuple_size_v<decltype(OrderItemFull::json_fields())> == 30);

json::JsonResult<OrderItemFull> order_item_full_from_value(const json::Value& value) {
  return json::from_value<OrderItemFull>(value);
}

json::JsonResult<std::vector<OrderItemFull>> order_items_from_value(const json::Value& value) {
  return json::from_value<std::vector<OrderItemFull>>(value);
}

}  // namespace velto::orders
