// The delivery group of the REST API (frame: api/rest_call.h): GetBranchSettings, GET
// /delivery/settings[?branch_id=], the branch's delivery settings; PostDeliveryStatus, POST
// /delivery-orders/{id}/status with {"status":...}, the order as the server has it now;
// PostDeliveryFinalize, POST /delivery-orders/{id}/finalize with
// {"payment_method":...,"till_id":...}, the sale the order became; GetDeliveryOrder, GET
// /delivery-orders/{id}, one order; PostDeliveryCancel, POST /delivery-orders/{id}/cancel with
// {"reason":...|null,"restore_inventory":...}; PostDeliveryPrepTime, POST
// /delivery-orders/{id}/prep-time with {"extra_prep_minutes":N}; PostDeliveryAccepting, POST
// /delivery/accepting with {"branch_id":...,"channel":...,"mode":...}, the branch's settings after
// the switch.
#pragma once

#include <cstdint>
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

ApiResult<DeliveryOrder> GetDeliveryOrder(const ApiConfiguration& config, std::string_view order_id,
                                          std::stop_token stop = {});

// `reason` none is sent as null; both keys always, in this order.
ApiResult<DeliveryOrder> PostDeliveryCancel(const ApiConfiguration& config, std::string_view order_id,
                                            const std::optional<std::string>& reason, bool restore_inventory,
                                            std::stop_token stop = {});

ApiResult<DeliveryOrder> PostDeliveryPrepTime(const ApiConfiguration& config, std::string_view order_id,
                                              std::int32_t extra_prep_minutes, std::stop_token stop = {});

// Keys in this order: branch_id, channel, mode.
ApiResult<BranchDeliverySettings> PostDeliveryAccepting(const ApiConfiguration& config, std::string_view branch_id,
                                                        std::string_view channel, std::string_view mode,
                                                        std::stop_token stop = {});

}  // namespace velto::api
