// CheckoutCloud: the cloud calls that the checkout, the loyalty programme and the customer
// directory wait on, as one interface, so that the core's operations name what they ask and not
// how it travels. RestCheckoutCloud sends them on the REST frame (api/rest_call.h) with one
// configuration:
//
// | call               | request                                  | reply                 |
// |--------------------|------------------------------------------|-----------------------|
// | get_order          | GET /orders/{order id}                   | OrderFull             |
// | loyalty_lookup     | POST /loyalty/lookup                     | ScanResult            |
// | loyalty_settings   | GET /loyalty/settings[?branch_id=]       | LoyaltySettings       |
// | loyalty_award      | POST /loyalty/award                      | AwardResult           |
// | customer_addresses | GET /customers/{customer id}/addresses   | Vec<CustomerAddress>  |
//
// Calls block the calling thread until the answer or `stop`; any number may run at once.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "api/configuration.h"
#include "api/models/customers.h"
#include "api/models/loyalty.h"
#include "api/models/orders.h"
#include "api/rest_call.h"

namespace velto::api {

class CheckoutCloud {
 public:
  virtual ~CheckoutCloud() = default;
  virtual ApiResult<OrderFull> get_order(std::string_view order_id, std::stop_token stop) const = 0;
  virtual ApiResult<ScanResult> loyalty_lookup(const LoyaltyLookupRequest& request, std::stop_token stop) const = 0;
  virtual ApiResult<LoyaltySettings> loyalty_settings(const std::optional<std::string>& branch_id,
                                                      std::stop_token stop) const = 0;
  virtual ApiResult<AwardResult> loyalty_award(const AwardRequest& request, std::stop_token stop) const = 0;
  virtual ApiResult<std::vector<CustomerAddress>> customer_addresses(std::string_view customer_id,
                                                                     std::stop_token stop) const = 0;
};

class RestCheckoutCloud final : public CheckoutCloud {
 public:
  explicit RestCheckoutCloud(ApiConfiguration config) : config_(std::move(config)) {}
  ApiResult<OrderFull> get_order(std::string_view order_id, std::stop_token stop) const override;
  ApiResult<ScanResult> loyalty_lookup(const LoyaltyLookupRequest& request, std::stop_token stop) const override;
  ApiResult<LoyaltySettings> loyalty_settings(const std::optional<std::string>& branch_id,
                                              std::stop_token stop) const override;
  ApiResult<AwardResult> loyalty_award(const AwardRequest& request, std::stop_token stop) const override;
  ApiResult<std::vector<CustomerAddress>> customer_addresses(std::string_view customer_id,
                                                             std::stop_token stop) const override;

 private:
  const ApiConfiguration config_;
};

}  // namespace velto::api
