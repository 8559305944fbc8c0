// The tills group of the REST API (frame: api/rest_call.h): GetCurrentTill, GET
// /tills/branches/{branch id}/current[?teller_id=], the till opening pre-fill.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "api/configuration.h"
#include "api/models/tills.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<TillPreFill> GetCurrentTill(const ApiConfiguration& config, std::string_view branch_id,
                                      const std::optional<std::string>& teller_id, std::stop_token stop = {});

}  // namespace velto::api
