// The authz group of the REST API (frame: api/rest_call.h): GetMyAuthz, GET /authz/me, the
// signed-in user's authorization summary; `branch_id` is the one query key, sent when given.
#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "api/configuration.h"
#include "api/models/staff.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<MyAuthz> GetMyAuthz(const ApiConfiguration& config, const std::optional<std::string>& branch_id,
                              std::stop_token stop = {});

}  // namespace velto::api
