// The auth group of the REST API (frame: api/rest_call.h): GetMyPermissions, GET /auth/permissions,
// the signed-in user's permission items. No query, no body.
#pragma once

#include <stop_token>

#include "api/configuration.h"
#include "api/models/staff.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<AuthPermissionsResponse> GetMyPermissions(const ApiConfiguration& config, std::stop_token stop = {});

}  // namespace velto::api
