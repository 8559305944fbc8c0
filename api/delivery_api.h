// The delivery group of the REST API (frame: api/rest_call.h): GetBranchSettings, GET
// /delivery/settings[?branch_id=], the branch's delivery settings.
#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "api/configuration.h"
#include "api/models/delivery.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<BranchDeliverySettings> GetBranchSettings(const ApiConfiguration& config,
                                                    const std::optional<std::string>& branch_id,
                                                    std::stop_token stop = {});

}  // namespace velto::api
