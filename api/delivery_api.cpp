/*
 * Reads and changes delivery orders and a branch's delivery settings. Each function builds a path,
 * adds a query key or a JSON body where the call has one, and lets rest_call send it and decode
 * the reply. Order ids sit inside the path, so they pass through urlencode first. Bodies are made
 * either through json::Object or as joined text.
 */
#include "api/delivery_api.h"

namespace velto::api {

ApiResult<BranchDeliverySettings> GetBranchSettings(const ApiConfiguration& config,
                                                    const std::optional<std::string>& branch_id,
                                                    std::stop_token stop) {
  RestRequest request{.path = "/delivery/settings"};
  // An absent branch id adds no key, so the path then goes out without a query.
  request.query.add("branch_id", branch_id);
  return rest_call<BranchDeliverySettings>(config, request, std::move(stop));
}

// The status is sent as the caller spells it; choosing a word the service knows is up to the
// caller.
ApiResult<DeliveryOrder> PostDeliveryStatus(const ApiConfiguration& config, std::string_view order_id,
                                            std::string_view status, std::stop_token stop) {
  json::Object body;
  body.set("status", std::string(status));
  // `body` is moved into the serializer here, so it must not be read after this statement.
  RestRequest request{.method = "POST",
                      .path = "/delivery-orders/" + urlencode(order_id) + "/status",
                      .json_body = json::to_string(json::Value(std::move(body)))};
  return rest_call<DeliveryOrder>(config, request, std::move(stop));
}

// The reply is a FinalizeResponse, not the DeliveryOrder that the other calls on an order return.
ApiResult<FinalizeResponse> PostDeliveryFinalize(const ApiConfiguration& config, std::string_view order_id,
                                                 std::string_view payment_method, std::string_view till_id,
                                                 std::stop_token stop) {
  // Keys in this order (also byte order): payment_method, till_id.
  json::Object body;
  body.set("payment_method", std::string(payment_method));
  body.set("till_id", std::string(till_id));
  RestRequest request{.method = "POST",
                      .path = "/delivery-orders/" + urlencode(order_id) + "/finalize",
                      .json_body = json::to_string(json::Value(std::move(body)))};
  return rest_call<FinalizeResponse>(config, request, std::move(stop));
}

ApiResult<DeliveryOrder> GetDeliveryOrder(const ApiConfiguration& config, std::string_view order_id,
                                          std::stop_token stop) {
  RestRequest request{.path = "/delivery-orders/" + urlencode(order_id)};
  return rest_call<DeliveryOrder>(config, request, std::move(stop));
}

ApiResult<DeliveryOrder> PostDeliveryCancel(const ApiConfiguration& config, std::string_view order_id,
                                            const std::optional<std::string>& reason, bool restore_inventory,
                                            std::stop_token stop) {
  // Written by hand: the keys go in this order whatever their byte order, and a null reason stays.
  std::string body = "{\"reason\":";
  // Going through json::Value adds the quotes and escapes the text, so a reason that holds a quote
  // or a line break can't break the joined body. No reason with restore_inventory true gives
  // {"reason":null,"restore_inventory":true}.
  body += reason ? json::to_string(json::Value(*reason)) : std::string("null");
  // This piece carries both the separating comma and the closing brace, so it has to be appended
  // last.
  body += restore_inventory ? ",\"restore_inventory\":true}" : ",\"restore_inventory\":false}";
  RestRequest request{.method = "POST",
                      .path = "/delivery-orders/" + urlencode(order_id) + "/cancel",
                      .json_body = std::move(body)};
  return rest_call<DeliveryOrder>(config, request, std::move(stop));
}

ApiResult<DeliveryOrder> PostDeliveryPrepTime(const ApiConfiguration& config, std::string_view order_id,
                                              std::int32_t extra_prep_minutes, std::stop_token stop) {
  // std::to_string yields bare digits, with a minus sign for a negative value, so nothing needs
  // quoting or escaping: 15 gives {"extra_prep_minutes":15}.
  RestRequest request{.method = "POST",
                      .path = "/delivery-orders/" + urlencode(order_id) + "/prep-time",
                      .json_body = "{\"extra_prep_minutes\":" + std::to_string(extra_prep_minutes) + "}"};
  return rest_call<DeliveryOrder>(config, request, std::move(stop));
}

// The branch is required and travels in the body, while GetBranchSettings takes it as an optional
// query key. Both calls return the same type, so a caller can use this reply in place of a second
// read.
ApiResult<BranchDeliverySettings> PostDeliveryAccepting(const ApiConfiguration& config, std::string_view branch_id,
                                                        std::string_view channel, std::string_view mode,
                                                        std::stop_token stop) {
  // Keys in this order (also byte order): branch_id, channel, mode.
  json::Object body;
  body.set("branch_id", std::string(branch_id));
  body.set("channel", std::string(channel));
  body.set("mode", std::string(mode));
  RestRequest request{.method = "POST",
                      .path = "/delivery/accepting",
                      .json_body = json::to_string(json::Value(std::move(body)))};
  return rest_call<BranchDeliverySettings>(config, request, std::move(stop));
}

}  // namespace velto::api
