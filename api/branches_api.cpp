/*
 * Asks for an organisation's branches with one GET and has rest_call decode the array.
 */
#include "api/branches_api.h"

#include <utility>

namespace velto::api {

ApiResult<std::vector<Branch>> ListBranches(const ApiConfiguration& config, std::string_view org_id,
                                            std::stop_token stop) {
  RestRequest request{.path = "/branches"};
  // The id is copied from its view into an owned string.
  request.query.add("org_id", std::string(org_id));
  return rest_call<std::vector<Branch>>(config, request, std::move(stop));
}

}  // namespace velto::api
