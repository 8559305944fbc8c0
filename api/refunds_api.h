// The refunds group of the REST API (frame: api/rest_call.h): ListOrderRefunds, GET
// /refunds/order/{order id}, an order's refunds with its refund totals.
#pragma once

#include <stop_token>
#include <string_view>

#include "api/configuration.h"
#include "api/models/refunds.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<OrderRefunds> ListOrderRefunds(const ApiConfiguration& config, std::string_view order_id,
                                         std::stop_token stop = {});

}  // namespace velto::api
