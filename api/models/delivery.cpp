/*
 * Binds the generic JSON readers and writers to the delivery records. The field rules live in the
 * records' json_fields, so a changed key or presence rule is made there and not here.
 */
#include "api/models/delivery.h"

namespace velto::api {

json::JsonResult<DeliveryOrder> delivery_order_from_json(std::string_view text) {
  return json::from_json<DeliveryOrder>(text);
}

// Works on an already parsed value, so no text is left to take a position from.
json::JsonResult<DeliveryOrder> delivery_order_from_value(const json::Value& value) {
  return json::from_value<DeliveryOrder>(value);
}

json::Value write_delivery_order_json(const DeliveryOrder& order) { return json::to_value(order); }

json::JsonResult<FinalizeResponse> finalize_response_from_json(std::string_view text) {
  return json::from_json<FinalizeResponse>(text);
}

json::JsonResult<BranchDeliverySettings> branch_delivery_settings_from_json(std::string_view text) {
  return json::from_json<BranchDeliverySettings>(text);
}

json::Value write_branch_delivery_settings_json(const BranchDeliverySettings& settings) {
  return json::to_value(settings);
}

}  // namespace velto::api
