// The branches group of the REST API (frame: api/rest_call.h):
// - ListBranches, GET /branches?org_id=<id>, every branch of the organisation as the service keeps
//   them, in its order, inactive ones included (the caller chooses). `org_id` is the one query key.
//   The reply must be a JSON array of Branch; anything else is a decode failure.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "api/configuration.h"
#include "api/models/branches.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<std::vector<Branch>> ListBranches(const ApiConfiguration& config, std::string_view org_id,
                                            std::stop_token stop = {});

}  // namespace velto::api
