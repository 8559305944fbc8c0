/*
 * Names only the path and the record; `rest_call` does the sending, classifying and decoding.
 */
#include "api/payment_methods_api.h"

namespace velto::api {

ApiResult<std::vector<OrgPaymentMethod>> ListPaymentMethods(const ApiConfiguration& config, std::stop_token stop) {
  return rest_call<std::vector<OrgPaymentMethod>>(config, RestRequest{.path = "/payment-methods"}, std::move(stop));
}

}  // namespace velto::api
