// The kitchen group of the REST API (frame: api/rest_call.h):
//
// | operation      | request                                | reply                       |
// |----------------|----------------------------------------|-----------------------------|
// | GetRoutingMode | GET /kitchen/routing-mode[?branch_id=] | RoutingModeResponse         |
// | PutRoutingMode | PUT /kitchen/routing-mode, body        | RoutingModeResponse         |
// |                | RoutingModeRequest                     |                             |
// | ListStations   | GET /kitchen/stations?branch_id=       | the stations, reply's order |
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "api/configuration.h"
#include "api/models/kitchen.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<RoutingModeResponse> GetRoutingMode(const ApiConfiguration& config,
                                              const std::optional<std::string>& branch_id, std::stop_token stop = {});
ApiResult<RoutingModeResponse> PutRoutingMode(const ApiConfiguration& config, const RoutingModeRequest& body,
                                              std::stop_token stop = {});
ApiResult<std::vector<KitchenStation>> ListStations(const ApiConfiguration& config, const std::string& branch_id,
                                                    std::stop_token stop = {});

}  // namespace velto::api
