/*
 * Sends one GET through `rest_call`, with the order id encoded so that a "/" in it cannot split
 * the path.
 */
#include "api/refunds_api.h"

namespace velto::api {

ApiResult<OrderRefunds> ListOrderRefunds(const ApiConfiguration& config, std::string_view order_id,
                                         std::stop_token stop) {
  return rest_call<OrderRefunds>(config, RestRequest{.path = "/refunds/order/" + urlencode(order_id)},
                                 std::move(stop));
}

}  // namespace velto::api
