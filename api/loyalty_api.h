// The loyalty group of the REST API (frame: api/rest_call.h):
//
// | operation          | request                                   | reply            |
// |--------------------|-------------------------------------------|------------------|
// | GetLoyaltySettings | GET /loyalty/settings[?branch_id=]        | LoyaltySettings  |
// | LoyaltyLookup      | POST /loyalty/lookup, LoyaltyLookupRequest | ScanResult       |
// | AwardLoyalty       | POST /loyalty/award, AwardRequest         | AwardResult      |
#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "api/configuration.h"
#include "api/models/loyalty.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<LoyaltySettings> GetLoyaltySettings(const ApiConfiguration& config,
                                              const std::optional<std::string>& branch_id, std::stop_token stop = {});
ApiResult<ScanResult> LoyaltyLookup(const ApiConfiguration& config, const LoyaltyLookupRequest& request,
                                    std::stop_token stop = {});
ApiResult<AwardResult> AwardLoyalty(const ApiConfiguration& config, const AwardRequest& request,
                                    std::stop_token stop = {});

}  // namespace velto::api
