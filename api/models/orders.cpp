/*
 * Binds the order records to the JSON library. What a record looks like is set by its field table,
 * so a function here only picks the record type and the source: a whole text, a parsed value, or a
 * reader already standing inside a larger document. The readers give back the complete result or
 * an error.
 */
#include "api/models/orders.h"

namespace velto::api {

json::JsonResult<std::vector<PaymentLeg>> decode_payment_leg_list(json::TextReader& reader) {
  std::vector<PaymentLeg> legs;
  // The codec answers with a bare bool and leaves the details in the reader, so the error is moved
  // out here and a half-filled `legs` is dropped.
  if (!json::Codec<std::vector<PaymentLeg>>::read(reader, legs)) return std::unexpected(reader.take_error());
  return legs;
}

json::JsonResult<std::vector<PaymentLeg>> payment_legs_from_value(const json::Value& value) {
  return json::from_value<std::vector<PaymentLeg>>(value);
}

bool payment_leg_is_cash(const PaymentLeg& leg, std::optional<bool> cached_method_is_cash) {
  // Absent and null both fall through, while a stored false ends the search even when `method` is
  // "cash".
  if (leg.is_cash.has_value()) return leg.is_cash.value();
  if (cached_method_is_cash) return *cached_method_is_cash;
  return leg.method == "cash";
}

json::JsonResult<Order> order_from_json(std::string_view text) { return json::from_json<Order>(text); }

json::Value write_order_json(const Order& order) { return json::to_value(order); }

json::JsonResult<OrderItemFull> order_item_full_from_value(const json::Value& value) {
  return json::from_value<OrderItemFull>(value);
}

json::JsonResult<std::vector<OrderItemFull>> order_items_from_value(const json::Value& value) {
  return json::from_value<std::vector<OrderItemFull>>(value);
}

json::JsonResult<OrderFull> order_full_from_json(std::string_view text) { return json::from_json<OrderFull>(text); }

json::JsonResult<OrderFull> order_full_from_value(const json::Value& value) {
  return json::from_value<OrderFull>(value);
}

// Byte order puts `deals` before `delivery_fee`, although the field table lists it after the whole
// header.
std::string order_full_cache_text(const OrderFull& order) { return json::to_json(order, json::KeyOrder::byte); }

json::JsonResult<PaginatedOrders> paginated_orders_from_json(std::string_view text) {
  return json::from_json<PaginatedOrders>(text);
}

json::JsonResult<std::vector<Order>> decode_order_list(json::TextReader& reader) {
  std::vector<Order> orders;
  if (!json::Codec<std::vector<Order>>::read(reader, orders)) return std::unexpected(reader.take_error());
  return orders;
}

json::JsonResult<std::vector<Order>> order_list_from_json(std::string_view text) {
  return json::from_json<std::vector<Order>>(text);
}

}  // namespace velto::api
