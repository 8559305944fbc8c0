// The customers group of the REST API (frame: api/rest_call.h):
//
// | operation             | request                              | reply                        |
// |-----------------------|--------------------------------------|------------------------------|
// | ListCustomerAddresses | GET /customers/{customer id}/addresses | Vec<CustomerAddress>       |
//
// The customer id is one path segment whatever it holds ("a/b" goes as "a%2Fb").
#pragma once

#include <stop_token>
#include <string_view>
#include <vector>

#include "api/configuration.h"
#include "api/models/customers.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<std::vector<CustomerAddress>> ListCustomerAddresses(const ApiConfiguration& config,
                                                              std::string_view customer_id, std::stop_token stop = {});

}  // namespace velto::api
