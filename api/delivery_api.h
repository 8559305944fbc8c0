// The delivery group of the REST API (frame: api/rest_call.h): GetBranchSettings, GET
// /delivery/settings[?branch_id=], the branch's delivery settings; PostDeliveryStatus, POST
// /delivery-orders/{id}/status with {"status":...}, the order as the server has it now;
// PostDeliveryFinalize, POST /delivery-orders/{id}/finalize with
// {"payment_method":...,"till_id":...}, the sale the order became.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "api/configuration.h"
#include "api/models/delivery.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<BranchDeliverySettings> GetBranchSettings(const ApiConfiguration& config,
                                                    const std::optional<std::string>& branch_id,
                                                    std::stop_token stop = {});

ApiResult<DeliveryOrder> PostDeliveryStatus(const ApiConfiguration& config, std::string_view order_id,
                                            std::string_view status, std::stop_token stop = {});

ApiResult<FinalizeResponse> PostDeliveryFinalize(const ApiConfiguration& config, std::string_view order_id,
                                                 std::string_view payment_method, std::string_view till_id,
                                                 std::stop_token stop = {});

}  // namespace velto::api
