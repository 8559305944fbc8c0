/*
 * Builds the JSON body for creating an order: the request as its own object, wrapped with the
 * operation, teller and device. The device stamp, when there is one, goes into both levels.
 */
#include "api/models/create_order_body.h"

#include <string>
#include <utility>

#include "api/models/order_requests.h"

namespace velto::api {

json::Value write_create_order_body(const CheckoutCommand& command, std::string_view teller_id,
                                    std::string_view device_id) {
  json::Value request = create_order_request_to_value(command.request);
  // Refers into `request`, so every change through it must come before the move below.
  json::Object& fields = *request.as_object();
  json::Object body;
  if (command.device) {
    const OrderDeviceStamp& stamp = *command.device;
    fields.set("device_id", json::Value(stamp.device_id));
    fields.set("device_code", json::Value(stamp.device_code));
    fields.set("order_number", json::Value(stamp.order_number));
    // Without a verification the key is still written, as null.
    fields.set("verification", stamp.verification ? json::Value(*stamp.verification) : json::Value());
    body.set("device_id", json::Value(stamp.device_id));
    body.set("device_code", json::Value(stamp.device_code));
  } else {
    // With no stamp the caller's device id is used and the outer code is null.
    fields.set("device_id", json::Value(device_id));
    body.set("device_id", json::Value(device_id));
    body.set("device_code", json::Value());
  }
  if (command.started_by) fields.set("started_by", json::Value(*command.started_by));
  body.set("op", json::Value("create_order"));
  body.set("teller_id", json::Value(teller_id));
  body.set("request", std::move(request));
  if (command.approval) body.set("approval", *command.approval);
  return json::Value(std::move(body));
}

}  // namespace velto::api
