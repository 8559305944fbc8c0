/*
 * Reads order lists through the JSON codec, from a reader already inside a page or from a whole
 * text.
 */
#include "core/orders/order_lists.h"

namespace velto::orders {

json::JsonResult<std::vector<Order>> decode_order_list(json::TextReader& reader) {
  std::vector<Order> orders;
  if (!json::Codec<std::vector<Order>>::read(reader, orders)) return std::unexpected(reader.take_error());
  return orders;
}

json::JsonResult<std::vector<Order>> order_list_from_json(std::string_view text) {
  return json::from_json<std::vector<Order>>(text);
}

}  // namespace velto::orders
