/*
 * Reads the loyalty settings and posts lookups and awards. Both posts serialize their request
 * record with json::to_json, and rest_call decodes each reply into its own type. RestCheckoutCloud
 * reaches all three through its loyalty methods.
 */
#include "api/loyalty_api.h"

namespace velto::api {

ApiResult<LoyaltySettings> GetLoyaltySettings(const ApiConfiguration& config,
                                              const std::optional<std::string>& branch_id, std::stop_token stop) {
  RestRequest request{.path = "/loyalty/settings"};
  // With no branch id the request names no branch at all.
  request.query.add("branch_id", branch_id);
  return rest_call<LoyaltySettings>(config, request, std::move(stop));
}

ApiResult<ScanResult> LoyaltyLookup(const ApiConfiguration& config, const LoyaltyLookupRequest& request,
                                    std::stop_token stop) {
  return rest_call<ScanResult>(
      config, RestRequest{.method = "POST", .path = "/loyalty/lookup", .json_body = json::to_json(request)},
      std::move(stop));
}

ApiResult<AwardResult> AwardLoyalty(const ApiConfiguration& config, const AwardRequest& request,
                                    std::stop_token stop) {
  return rest_call<AwardResult>(
      config, RestRequest{.method = "POST", .path = "/loyalty/award", .json_body = json::to_json(request)},
      std::move(stop));
}

}  // namespace velto::api
