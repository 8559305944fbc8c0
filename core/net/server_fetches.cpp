/*
 * Turns a slow REST operation into a Result the caller gets within a limit. Each function wraps
 * one api call in a lambda and hands it to bounded_server_call, which supplies the stop token that
 * the lambda moves on into the operation. Ids, bodies and ranges go through unchecked, and the
 * Result comes back as bounded_server_call gives it. The lambdas capture by reference, string
 * views included, so they may run only while the function that made them has not yet returned.
 */
#include "core/net/server_fetches.h"

#include <utility>

#include "api/floor_api.h"
#include "api/kitchen_api.h"
#include "api/loyalty_api.h"
#include "api/refunds_api.h"
#include "api/tills_api.h"

namespace velto::net {

Result<api::ScanResult> api_loyalty_lookup(const api::ApiConfiguration& config, const api::LoyaltyLookupRequest& request,
                                           std::chrono::milliseconds limit) {
  return bounded_server_call(
      [&](std::stop_token stop) { return api::LoyaltyLookup(config, request, std::move(stop)); }, limit);
}

Result<api::OrderRefunds> fetch_order_refunds(const api::ApiConfiguration& config, std::string_view order_id,
                                              std::chrono::milliseconds limit) {
  return bounded_server_call(
      [&](std::stop_token stop) { return api::ListOrderRefunds(config, order_id, std::move(stop)); }, limit);
}

Result<api::TableHistory> fetch_table_history(const api::ApiConfiguration& config, std::string_view table_id,
                                              const std::optional<DateTime>& from, const std::optional<DateTime>& to,
                                              std::chrono::milliseconds limit) {
  // An absent bound is passed on as an empty optional, and the order of the two is not compared
  // here.
  return bounded_server_call(
      [&](std::stop_token stop) { return api::GetTableHistory(config, table_id, from, to, std::move(stop)); }, limit);
}

Result<api::TillPreFill> fetch_current_till(const api::ApiConfiguration& config, std::string_view branch_id,
                                            const std::optional<std::string>& teller_id,
                                            std::chrono::milliseconds limit) {
  return bounded_server_call(
      [&](std::stop_token stop) { return api::GetCurrentTill(config, branch_id, teller_id, std::move(stop)); }, limit);
}

Result<api::OpenTicketView> fetch_open_ticket(Sleeper& sleeper, const api::ApiConfiguration& config,
                                              std::string_view ticket_id, std::chrono::milliseconds limit) {
  // The sleeper goes first and picks the overload that counts the limit on it, so a manual clock
  // can run the limit out without real waiting.
  return bounded_server_call(sleeper, [&](std::stop_token stop) { return api::GetOpenTicket(config, ticket_id, std::move(stop)); },
                             limit);
}

Result<api::RoutingModeResponse> put_routing_mode(Sleeper& sleeper, const api::ApiConfiguration& config,
                                                  const api::RoutingModeRequest& body,
                                                  std::chrono::milliseconds limit) {
  // Running out of time does not tell whether the change was applied: the request may have reached
  // the service before the limit ended.
  return bounded_server_call(sleeper, [&](std::stop_token stop) { return api::PutRoutingMode(config, body, std::move(stop)); },
                             limit);
}

}  // namespace velto::net
