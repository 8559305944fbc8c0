/*
 * Hands one fixed path to rest_call, which sends it and decodes the reply as
 * AuthPermissionsResponse.
 */
#include "api/auth_api.h"

namespace velto::api {

ApiResult<AuthPermissionsResponse> GetMyPermissions(const ApiConfiguration& config, std::stop_token stop) {
  return rest_call<AuthPermissionsResponse>(config, RestRequest{.path = "/auth/permissions"}, std::move(stop));
}

}  // namespace velto::api
