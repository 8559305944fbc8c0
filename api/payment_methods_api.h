// The payment methods group of the REST API (frame: api/rest_call.h): ListPaymentMethods, GET
// /payment-methods, the organisation's payment methods in the reply's order. No query.
#pragma once

#include <stop_token>
#include <vector>

#include "api/configuration.h"
#include "api/models/payment_methods.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<std::vector<OrgPaymentMethod>> ListPaymentMethods(const ApiConfiguration& config,
                                                            std::stop_token stop = {});

}  // namespace velto::api
