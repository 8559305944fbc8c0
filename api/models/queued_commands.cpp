/*
 * Turns the stored payload of a queued order or till operation into its command record; each
 * reader only names the record, so the reading rules lie in that record's json_fields.
 */
#include "api/models/queued_commands.h"

namespace velto::api {

json::JsonResult<CheckoutCommand> decode_create_order_payload(std::string_view payload) {
  return json::from_json<CheckoutCommand>(payload);
}

json::JsonResult<CheckoutCommand> decode_create_order_payload_value(const json::Value& payload) {
  return json::from_value<CheckoutCommand>(payload);
}

json::JsonResult<VoidOrderCommand> decode_void_order_payload(std::string_view payload) {
  return json::from_json<VoidOrderCommand>(payload);
}

// Reads a refund payload. A successful read doesn't show that an approval was given: `approval` is
// none when the key is missing or null.
json::JsonResult<RefundOrderCommand> decode_approved_payload(std::string_view payload) {
  return json::from_json<RefundOrderCommand>(payload);
}

json::JsonResult<OpenTillCommand> decode_open_till_payload(std::string_view payload) {
  return json::from_json<OpenTillCommand>(payload);
}

json::JsonResult<CloseTillCommand> decode_close_till_payload(std::string_view payload) {
  return json::from_json<CloseTillCommand>(payload);
}

json::JsonResult<CashMovementCommand> decode_cash_movement_payload(std::string_view payload) {
  return json::from_json<CashMovementCommand>(payload);
}

}  // namespace velto::api
