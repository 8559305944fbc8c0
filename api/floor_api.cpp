#include "api/floor_api.h"

namespace velto::api {

ApiResult<TableHistory> GetTableHistory(const ApiConfiguration& config, std::string_view table_id,
                                        const std::optional<DateTime>& from, const std::optional<DateTime>& to,
                                        std::stop_token stop) {
  RestRequest request{.path = "/floor/tables/" + urlencode(table_id) + "/history",
                      .error_shapes = ErrorShapes::value_only};
  request.query.add("from", from);
  request.query.add("to", to);
  return rest_call<TableHistory>(config, request, std::move(stop));
}

}  // namespace velto::api
