#include "api/menu_api.h"

namespace velto::api {

ApiResult<std::vector<Category>> ListCategories(const ApiConfiguration& config, const std::string& org_id,
                                                std::stop_token stop) {
  RestRequest request{.path = "/categories"};
  request.query.add("org_id", org_id);
  return rest_call<std::vector<Category>>(config, request, std::move(stop));
}

}  // namespace velto::api
