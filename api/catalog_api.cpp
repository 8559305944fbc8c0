/*
 * Fetches the catalog through rest_exchange, which leaves reading the JSON to the caller.
 */
#include "api/catalog_api.h"

namespace velto::api {

ApiResult<std::string> CatalogSyncText(const ApiConfiguration& config, const std::string& branch_id,
                                       std::optional<std::int64_t> since, std::stop_token stop) {
  RestRequest request{.path = "/catalog/sync"};
  request.query.add("branch_id", branch_id);
  // With no revision given, the request goes out without this key.
  request.query.add("since", since);
  return rest_exchange(config, request, "models::CatalogSync", std::move(stop));
}

}  // namespace velto::api
