#include "api/tills_api.h"

#include "api/models/field_writers.h"

namespace velto::api {

ApiResult<TillPreFill> GetCurrentTill(const ApiConfiguration& config, std::string_view branch_id,
                                      const std::optional<std::string>& teller_id, std::stop_token stop) {
  RestRequest request{.path = "/tills/branches/" + urlencode(branch_id) + "/current"};
  request.query.add("teller_id", teller_id);
  return rest_call<TillPreFill>(config, request, std::move(stop));
}

ApiResult<TillReportResponse> GetTillReport(const ApiConfiguration& config, std::string_view till_id,
                                            const std::optional<ApprovalView>& approval, std::stop_token stop,
                                            const std::optional<std::string>& device_credential) {
  RestRequest request{.path = "/tills/" + urlencode(till_id) + "/report"};
  if (approval) {
    request.headers.emplace_back("X-Velto-Approval", json::to_string(live_approval_to_value(*approval)));
    if (device_credential) request.headers.emplace_back("X-Velto-Device-Token", *device_credential);
  }
  return rest_call<TillReportResponse>(config, request, std::move(stop));
}

ApiResult<PaginatedTills> ListBranchTills(const ApiConfiguration& config, std::string_view branch_id,
                                          std::stop_token stop) {
  return rest_call<PaginatedTills>(config, RestRequest{.path = "/tills/branches/" + urlencode(branch_id)},
                                   std::move(stop));
}

ApiResult<Till> ForceCloseTill(const ApiConfiguration& config, std::string_view till_id,
                               const ForceCloseTillRequest& body, std::stop_token stop) {
  return rest_call<Till>(config,
                         RestRequest{.method = "POST", .path = "/tills/" + urlencode(till_id) + "/force-close",
                                     .json_body = json::to_json(body)},
                         std::move(stop));
}

}  // namespace velto::api
