#include "api/tills_api.h"

namespace velto::api {

ApiResult<TillPreFill> GetCurrentTill(const ApiConfiguration& config, std::string_view branch_id,
                                      const std::optional<std::string>& teller_id, std::stop_token stop) {
  RestRequest request{.path = "/tills/branches/" + urlencode(branch_id) + "/current"};
  request.query.add("teller_id", teller_id);
  return rest_call<TillPreFill>(config, request, std::move(stop));
}

}  // namespace velto::api
