/*
 * Gives the order and settle requests plain named entry points over the generic JSON codec: a
 * function passes its argument straight on, the record type picks the field rules, and a reader
 * returns the codec's error to the caller as it stands.
 */
#include "api/models/order_requests.h"

#include <utility>

namespace velto::api {

json::JsonResult<PaymentSplits> read_payment_splits(const json::Value& value) {
  return json::from_value<PaymentSplits>(value);
}

json::Value payment_splits_to_value(const PaymentSplits& splits) { return json::to_value(splits); }

json::JsonResult<CreateOrderRequest> create_order_request_from_value(const json::Value& value) {
  return json::from_value<CreateOrderRequest>(value);
}

json::JsonResult<CreateOrderRequest> create_order_request_from_text(std::string_view text) {
  return json::from_json<CreateOrderRequest>(text);
}

json::Value create_order_request_to_value(const CreateOrderRequest& request) { return json::to_value(request); }

json::Value write_settle_open_ticket_request(const SettleOpenTicketRequest& request) {
  return json::to_value(request);
}

}  // namespace velto::api
