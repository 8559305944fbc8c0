/*
 * Reads and writes orders through the single field list in Order.
 */
#include "core/orders/server_order.h"

namespace velto::orders {

// Stops the build if the field list gains or loses an entry.
static_assert(std::tuple_size_v<decltype(Order::json_fields())> == 68);

json::JsonResult<Order> order_from_json(std::string_view text) { return json::from_json<Order>(text); }

json::Value write_order_json(const Order& order) { return json::to_value(order); }

}  // namespace velto::orders
