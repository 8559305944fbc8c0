// The orders group of the REST API (frame: api/rest_call.h):
//
// | operation  | request                                   | reply           |
// |------------|-------------------------------------------|-----------------|
// | GetOrder   | GET /orders/{order id}                    | OrderFull       |
// | ListOrders | GET /orders?..., the filters in the order of ListOrdersQuery | PaginatedOrders |
//
// ListOrders sends each present filter once, in declaration order; the three times go as query
// date-times ("2025-01-05 10:15:30.250 +02:00"), `include_items` as "true" / "false".
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "api/configuration.h"
#include "api/models/orders.h"
#include "api/rest_call.h"
#include "base/time/datetime.h"

namespace velto::api {

struct ListOrdersQuery {
  std::optional<std::string> branch_id;
  std::optional<std::string> till_id;
  std::optional<DateTime> updated_after;
  std::optional<std::int64_t> page;
  std::optional<std::int64_t> per_page;
  std::optional<std::string> teller_name;
  std::optional<std::string> waiter_name;
  std::optional<std::string> payment_method;
  std::optional<std::string> status;
  std::optional<DateTime> from;
  std::optional<DateTime> to;
  std::optional<std::string> order_type;
  std::optional<std::string> channel;
  std::optional<bool> include_items;
  std::optional<std::string> exclude_items;
};

ApiResult<OrderFull> GetOrder(const ApiConfiguration& config, std::string_view order_id, std::stop_token stop = {});
ApiResult<PaginatedOrders> ListOrders(const ApiConfiguration& config, const ListOrdersQuery& query,
                                      std::stop_token stop = {});

}  // namespace velto::api
