/*
 * Implements the CheckoutCloud interface by forwarding each method to the free function for its
 * endpoint, in the orders, loyalty or customers group. The object holds nothing but a const
 * configuration, set at construction, so its calls change no state of the object. They all go out
 * with the same base path and bearer token for its whole life; a replaced token therefore needs a
 * new RestCheckoutCloud.
 */
#include "api/checkout_cloud.h"

#include <utility>

#include "api/customers_api.h"
#include "api/loyalty_api.h"
#include "api/orders_api.h"

namespace velto::api {

ApiResult<OrderFull> RestCheckoutCloud::get_order(std::string_view order_id, std::stop_token stop) const {
  return GetOrder(config_, order_id, std::move(stop));
}

ApiResult<ScanResult> RestCheckoutCloud::loyalty_lookup(const LoyaltyLookupRequest& request,
                                                        std::stop_token stop) const {
  return LoyaltyLookup(config_, request, std::move(stop));
}

ApiResult<LoyaltySettings> RestCheckoutCloud::loyalty_settings(const std::optional<std::string>& branch_id,
                                                               std::stop_token stop) const {
  return GetLoyaltySettings(config_, branch_id, std::move(stop));
}

ApiResult<AwardResult> RestCheckoutCloud::loyalty_award(const AwardRequest& request, std::stop_token stop) const {
  return AwardLoyalty(config_, request, std::move(stop));
}

ApiResult<std::vector<CustomerAddress>> RestCheckoutCloud::customer_addresses(std::string_view customer_id,
                                                                              std::stop_token stop) const {
  return ListCustomerAddresses(config_, customer_id, std::move(stop));
}

}  // namespace velto::api
