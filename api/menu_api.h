// The menu group of the REST API (frame: api/rest_call.h): ListCategories, GET
// /categories?org_id=..., the organisation's menu categories in the reply's order.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "api/configuration.h"
#include "api/models/menu.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<std::vector<Category>> ListCategories(const ApiConfiguration& config, const std::string& org_id,
                                                std::stop_token stop = {});

}  // namespace velto::api
