/*
 * Builds the three authorization requests. Two leave both sending and decoding to rest_call; the
 * bulk review takes the reply text from rest_exchange and parses it here as a free-form JSON
 * value. Each call gives back either the value or an ApiError.
 */
#include "api/authz_api.h"

#include <utility>

namespace velto::api {

ApiResult<MyAuthz> GetMyAuthz(const ApiConfiguration& config, const std::optional<std::string>& branch_id,
                              std::stop_token stop) {
  RestRequest request{.path = "/authz/me"};
  request.query.add("branch_id", branch_id);
  return rest_call<MyAuthz>(config, request, std::move(stop));
}

ApiResult<std::vector<CachedFlag>> GetAuthzFlags(const ApiConfiguration& config,
                                                 const std::optional<std::string>& approval_json,
                                                 std::stop_token stop) {
  RestRequest request{.path = "/authz/flags"};
  request.query.add("approval", approval_json);
  return rest_call<std::vector<CachedFlag>>(config, request, std::move(stop));
}

ApiResult<json::Value> PostFlagsBulkReview(const ApiConfiguration& config, std::string body_json,
                                           std::stop_token stop, const std::optional<std::string>& device_credential) {
  RestRequest request{.method = "POST", .path = "/authz/flags/bulk-review", .json_body = std::move(body_json)};
  // Without a credential the header is left out altogether, not sent empty.
  if (device_credential) request.headers.emplace_back("X-Velto-Device-Token", *device_credential);
  auto body = rest_exchange(config, request, "serde_json::Value", std::move(stop));
  // The exchange's own error goes on unchanged; a reply text that doesn't parse becomes a
  // DecodeFailure further down.
  if (!body) return std::unexpected(std::move(body.error()));
  auto value = json::parse(*body);
  if (!value) return std::unexpected(ApiError{DecodeFailure{value.error().display()}});
  return std::move(*value);
}

}  // namespace velto::api
