/*
 * Reads and sets the kitchen routing mode and lists a branch's stations. Reading and setting share
 * one path and one reply type; the HTTP method tells them apart, and the GET may carry a query key
 * where the PUT carries a serialized RoutingModeRequest.
 */
#include "api/kitchen_api.h"

namespace velto::api {

ApiResult<RoutingModeResponse> GetRoutingMode(const ApiConfiguration& config,
                                              const std::optional<std::string>& branch_id, std::stop_token stop) {
  RestRequest request{.path = "/kitchen/routing-mode"};
  request.query.add("branch_id", branch_id);
  return rest_call<RoutingModeResponse>(config, request, std::move(stop));
}

ApiResult<RoutingModeResponse> PutRoutingMode(const ApiConfiguration& config, const RoutingModeRequest& body,
                                              std::stop_token stop) {
  RestRequest request{.method = "PUT", .path = "/kitchen/routing-mode", .json_body = json::to_json(body)};
  return rest_call<RoutingModeResponse>(config, request, std::move(stop));
}

ApiResult<std::vector<KitchenStation>> ListStations(const ApiConfiguration& config, const std::string& branch_id,
                                                    std::stop_token stop) {
  RestRequest request{.path = "/kitchen/stations"};
  // The branch is a plain string here, so the caller must name one; GetRoutingMode takes it as
  // optional.
  request.query.add("branch_id", branch_id);
  return rest_call<std::vector<KitchenStation>>(config, request, std::move(stop));
}

}  // namespace velto::api
