#include "api/models/order_requests.h"

#include <utility>

namespace velto::api {

json::JsonResult<PaymentSplits> read_payment_splits(const json::Value& value) {
  return json::from_value<PaymentSplits>(value);
}

json::Value payment_splits_to_value(const PaymentSplits& splits) { return json::to_value(splits); }

// `shift_id` is the older name of `till_id`; a request that has both keeps its own `till_id`.
void move_legacy_till_key(json::Value& request) {
  json::Object* object = request.as_object();
  if (object == nullptr) return;
  json::Value* shift = object->find("shift_id");
  if (shift == nullptr) return;
  json::Value taken = std::move(*shift);
  object->erase("shift_id");
  if (object->find("till_id") == nullptr) object->set("till_id", std::move(taken));
}

json::JsonResult<CreateOrderRequest> create_order_request_from_value(const json::Value& value) {
  return json::from_value<CreateOrderRequest>(value);
}

json::JsonResult<CreateOrderRequest> create_order_request_from_text(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return std::unexpected(std::move(value.error()));
  return create_order_request_from_peer_value(std::move(*value));
}

json::JsonResult<CreateOrderRequest> create_order_request_from_peer_value(json::Value value) {
  move_legacy_till_key(value);
  return create_order_request_from_value(value);
}

json::Value create_order_request_to_value(const CreateOrderRequest& request) { return json::to_value(request); }

static_assert(std::tuple_size_v<decltype(SettleOpenTicketRequest::json_fields())> == 22);

json::Value write_settle_open_ticket_request(const SettleOpenTicketRequest& request) {
  return json::to_value(request);
}

}  // namespace velto::api
