// The menu group of the REST API (frame: api/rest_call.h):
// - ListCategories, GET /categories?org_id=..., the organisation's menu categories in the reply's
//   order;
// - ListMenuItemsText, GET /menu-items?org_id=...&full=true[&branch_id=...], and
//   ListAddonItemsText, GET /addon-items?org_id=...[&branch_id=...]: the reply's JSON text as
//   received (the terminal keeps it as its catalog cache and reads it there), not decoded here.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "api/configuration.h"
#include "api/models/menu.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<std::vector<Category>> ListCategories(const ApiConfiguration& config, const std::string& org_id,
                                                std::stop_token stop = {});

ApiResult<std::string> ListMenuItemsText(const ApiConfiguration& config, const std::string& org_id,
                                         const std::optional<std::string>& branch_id, std::stop_token stop = {});

ApiResult<std::string> ListAddonItemsText(const ApiConfiguration& config, const std::string& org_id,
                                          const std::optional<std::string>& branch_id, std::stop_token stop = {});

}  // namespace velto::api
