/*
 * Sends the menu group's GET requests: each function fills a path and its query, then hands the
 * request and the stop token to the shared REST frame. Categories come back decoded into records,
 * while the two item lists stay JSON text.
 */
#include "api/menu_api.h"

namespace velto::api {

ApiResult<std::vector<Category>> ListCategories(const ApiConfiguration& config, const std::string& org_id,
                                                std::stop_token stop) {
  RestRequest request{.path = "/categories"};
  request.query.add("org_id", org_id);
  return rest_call<std::vector<Category>>(config, request, std::move(stop));
}

ApiResult<std::string> ListMenuItemsText(const ApiConfiguration& config, const std::string& org_id,
                                         const std::optional<std::string>& branch_id, std::stop_token stop) {
  RestRequest request{.path = "/menu-items"};
  request.query.add("org_id", org_id);
  // Sent on every call, while a `branch_id` of none leaves its key out.
  request.query.add("full", std::optional<bool>(true));
  request.query.add("branch_id", branch_id);
  // The type name goes along only as text; the result stays the reply's string.
  return rest_exchange(config, request, "Vec<models::MenuItemFull>", std::move(stop));
}

ApiResult<std::string> ListAddonItemsText(const ApiConfiguration& config, const std::string& org_id,
                                          const std::optional<std::string>& branch_id, std::stop_token stop) {
  RestRequest request{.path = "/addon-items"};
  request.query.add("org_id", org_id);
  request.query.add("branch_id", branch_id);
  return rest_exchange(config, request, "Vec<models::AddonItem>", std::move(stop));
}

}  // namespace velto::api
