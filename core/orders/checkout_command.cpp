#include "core/orders/checkout_command.h"

#include <utility>

namespace velto::orders {

json::JsonResult<CheckoutCommand> decode_create_order_payload(std::string_view payload) {
  auto value = json::parse(payload);
  if (!value) return std::unexpected(std::move(value.error()));
  if (json::Object* object = value->as_object()) {
    if (json::Value* request = object->find("request")) move_legacy_till_key(*request);
  }
  return json::from_value<CheckoutCommand>(*value);
}

}  // namespace velto::orders
