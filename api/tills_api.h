// The tills group of the REST API (frame: api/rest_call.h):
//
// | operation       | request                                             | reply              |
// |-----------------|-----------------------------------------------------|--------------------|
// | GetCurrentTill  | GET /tills/branches/{branch id}/current[?teller_id=] | TillPreFill        |
// | GetTillReport   | GET /tills/{till id}/report [X-Velto-Approval]       | TillReportResponse |
// | ListBranchTills | GET /tills/branches/{branch id} (the default page)   | PaginatedTills     |
// | ForceCloseTill  | POST /tills/{till id}/force-close {"device_id"?,"reason"?} | Till         |
//
// GetTillReport sends the approval that covers the request, when there is one, as the header
// "X-Velto-Approval": its compact JSON without the approver's name (live_approval_to_value), and
// beside it the terminal's device credential, when given, as "X-Velto-Device-Token" (the service
// honours an approval only from a terminal it enrolled).
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "api/configuration.h"
#include "api/models/order_requests.h"
#include "api/models/till_requests.h"
#include "api/models/tills.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<TillPreFill> GetCurrentTill(const ApiConfiguration& config, std::string_view branch_id,
                                      const std::optional<std::string>& teller_id, std::stop_token stop = {});
ApiResult<TillReportResponse> GetTillReport(const ApiConfiguration& config, std::string_view till_id,
                                            const std::optional<ApprovalView>& approval, std::stop_token stop = {},
                                            const std::optional<std::string>& device_credential = std::nullopt);
ApiResult<PaginatedTills> ListBranchTills(const ApiConfiguration& config, std::string_view branch_id,
                                          std::stop_token stop = {});
ApiResult<Till> ForceCloseTill(const ApiConfiguration& config, std::string_view till_id,
                               const ForceCloseTillRequest& body, std::stop_token stop = {});

}  // namespace velto::api
