// The authz group of the REST API (frame: api/rest_call.h):
// - GetMyAuthz, GET /authz/me, the signed-in user's authorization summary; `branch_id` is the one
//   query key, sent when given.
// - GetAuthzFlags, GET /authz/flags, the review flags the manager still has to sign off; the
//   query "approval" (a manager's approval as compact JSON) is sent when given. The reply must be a
//   JSON array of CachedFlag; anything else is a decode failure.
// - PostFlagsBulkReview, POST /authz/flags/bulk-review with the given compact JSON body; the reply
//   is any JSON value (the caller reads "resolved" and "pending").
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "api/configuration.h"
#include "api/models/review_flags.h"
#include "api/models/staff.h"
#include "api/rest_call.h"
#include "base/json/json.h"

namespace velto::api {

ApiResult<MyAuthz> GetMyAuthz(const ApiConfiguration& config, const std::optional<std::string>& branch_id,
                              std::stop_token stop = {});

ApiResult<std::vector<CachedFlag>> GetAuthzFlags(const ApiConfiguration& config,
                                                 const std::optional<std::string>& approval_json,
                                                 std::stop_token stop = {});

// With `device_credential` (a body carrying a manager's approval) the terminal's credential goes beside
// it as X-Velto-Device-Token: the service honours an approval only from a terminal it enrolled.
ApiResult<json::Value> PostFlagsBulkReview(const ApiConfiguration& config, std::string body_json,
                                           std::stop_token stop = {},
                                           const std::optional<std::string>& device_credential = std::nullopt);

}  // namespace velto::api
