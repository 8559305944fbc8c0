#include "api/delivery_api.h"

namespace velto::api {

ApiResult<BranchDeliverySettings> GetBranchSettings(const ApiConfiguration& config,
                                                    const std::optional<std::string>& branch_id,
                                                    std::stop_token stop) {
  RestRequest request{.path = "/delivery/settings"};
  request.query.add("branch_id", branch_id);
  return rest_call<BranchDeliverySettings>(config, request, std::move(stop));
}

ApiResult<DeliveryOrder> PostDeliveryStatus(const ApiConfiguration& config, std::string_view order_id,
                                            std::string_view status, std::stop_token stop) {
  json::Object body;
  body.set("status", std::string(status));
  RestRequest request{.method = "POST",
                      .path = "/delivery-orders/" + urlencode(order_id) + "/status",
                      .json_body = json::to_string(json::Value(std::move(body)))};
  return rest_call<DeliveryOrder>(config, request, std::move(stop));
}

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

}  // namespace velto::api
