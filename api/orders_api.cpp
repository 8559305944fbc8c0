/*
 * Turns order lookups into REST requests and hands them to rest_call, which gives back the typed
 * result; no state is kept between calls.
 */
#include "api/orders_api.h"

namespace velto::api {

ApiResult<OrderFull> GetOrder(const ApiConfiguration& config, std::string_view order_id, std::stop_token stop) {
  // The id is encoded because a slash or question mark in it would otherwise change the path.
  return rest_call<OrderFull>(config, RestRequest{.path = "/orders/" + urlencode(order_id)}, std::move(stop));
}

ApiResult<PaginatedOrders> ListOrders(const ApiConfiguration& config, const ListOrdersQuery& q,
                                      std::stop_token stop) {
  RestRequest request{.path = "/orders"};
  // A reference, not a copy: the parameters added here must end up in the request sent below.
  Query& query = request.query;
  query.add("branch_id", q.branch_id);
  query.add("till_id", q.till_id);
  query.add("updated_after", q.updated_after);
  query.add("page", q.page);
  query.add("per_page", q.per_page);
  query.add("teller_name", q.teller_name);
  query.add("waiter_name", q.waiter_name);
  query.add("payment_method", q.payment_method);
  query.add("status", q.status);
  query.add("from", q.from);
  query.add("to", q.to);
  query.add("order_type", q.order_type);
  query.add("channel", q.channel);
  query.add("include_items", q.include_items);
  query.add("exclude_items", q.exclude_items);
  return rest_call<PaginatedOrders>(config, request, std::move(stop));
}

}  // namespace velto::api
