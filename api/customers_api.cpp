/*
 * Lists a customer's addresses with one GET.
 */
#include "api/customers_api.h"

namespace velto::api {

ApiResult<std::vector<CustomerAddress>> ListCustomerAddresses(const ApiConfiguration& config,
                                                              std::string_view customer_id, std::stop_token stop) {
  // Escaping covers the id alone, so the slashes of the fixed path stay separators.
  return rest_call<std::vector<CustomerAddress>>(
      config, RestRequest{.path = "/customers/" + urlencode(customer_id) + "/addresses"}, std::move(stop));
}

}  // namespace velto::api
