#include "api/models/queued_commands.h"

#include <utility>

namespace velto::api {

json::JsonResult<CheckoutCommand> decode_create_order_payload(std::string_view payload) {
  auto value = json::parse(payload);
  if (!value) return std::unexpected(std::move(value.error()));
  return decode_create_order_payload_value(std::move(*value));
}

json::JsonResult<CheckoutCommand> decode_create_order_payload_value(json::Value payload) {
  if (json::Object* object = payload.as_object()) {
    if (json::Value* request = object->find("request")) move_legacy_till_key(*request);
  }
  return json::from_value<CheckoutCommand>(payload);
}

}  // namespace velto::api
