#include "api/authz_api.h"

namespace velto::api {

ApiResult<MyAuthz> GetMyAuthz(const ApiConfiguration& config, const std::optional<std::string>& branch_id,
                              std::stop_token stop) {
  RestRequest request{.path = "/authz/me"};
  request.query.add("branch_id", branch_id);
  return rest_call<MyAuthz>(config, request, std::move(stop));
}

}  // namespace velto::api
