// The discounts group of the REST API (frame: api/rest_call.h): ListDiscounts, GET
// /discounts?org_id=..., the organisation's discount presets in the reply's order.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "api/configuration.h"
#include "api/models/discounts.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<std::vector<Discount>> ListDiscounts(const ApiConfiguration& config, const std::string& org_id,
                                               std::stop_token stop = {});

}  // namespace velto::api
