/*
 * Reads an organisation's discount presets with one GET, limited by the org_id key, and has
 * rest_call decode the array.
 */
#include "api/discounts_api.h"

namespace velto::api {

ApiResult<std::vector<Discount>> ListDiscounts(const ApiConfiguration& config, const std::string& org_id,
                                               std::stop_token stop) {
  RestRequest request{.path = "/discounts"};
  request.query.add("org_id", org_id);
  return rest_call<std::vector<Discount>>(config, request, std::move(stop));
}

}  // namespace velto::api
