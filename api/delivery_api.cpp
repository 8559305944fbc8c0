#include "api/delivery_api.h"

namespace velto::api {

ApiResult<BranchDeliverySettings> GetBranchSettings(const ApiConfiguration& config,
                                                    const std::optional<std::string>& branch_id,
                                                    std::stop_token stop) {
  RestRequest request{.path = "/delivery/settings"};
  request.query.add("branch_id", branch_id);
  return rest_call<BranchDeliverySettings>(config, request, std::move(stop));
}

}  // namespace velto::api
