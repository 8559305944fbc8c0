// The named fetches of single cloud records that screens wait on: each is its REST operation
// under bounded_server_call (`limit`, 5 s in the product), so a late answer is offline "the server
// did not answer in time" and every other failure becomes the core error (api_error_to_core).
// They take the REST configuration the caller built with NetState::api_configuration just before
// the call, hold no lock, write nothing and change no state; several may run at once.
//
// | fetch               | operation          | reply          |
// |---------------------|--------------------|----------------|
// | api_loyalty_lookup  | POST /loyalty/lookup | ScanResult   |
// | fetch_order_refunds | GET /refunds/order/{order id} | OrderRefunds |
// | fetch_table_history | GET /floor/tables/{table id}/history[?from&to] | TableHistory |
// | fetch_current_till  | GET /tills/branches/{branch id}/current[?teller_id] | TillPreFill |
// | fetch_open_ticket   | GET /open-tickets/{ticket id} | OpenTicketView |
// | put_routing_mode    | PUT /kitchen/routing-mode     | RoutingModeResponse |
//
// fetch_open_ticket and put_routing_mode count their limit on the given Sleeper (the core's; a
// test's manual clock). put_routing_mode is a change, not a read; it waits the same at most, so a
// service that never answers does not hold the caller (the bridge's lock) for longer.
//
// Not here yet: the bridge calls that check a look-up's input and choose among these.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "api/configuration.h"
#include "api/models/kitchen.h"
#include "api/models/loyalty.h"
#include "api/models/refunds.h"
#include "api/models/tables.h"
#include "api/models/tickets.h"
#include "api/models/tills.h"
#include "base/error.h"
#include "base/time/datetime.h"
#include "core/net/bounded_call.h"

namespace velto::net {

Result<api::ScanResult> api_loyalty_lookup(const api::ApiConfiguration& config, const api::LoyaltyLookupRequest& request,
                                           std::chrono::milliseconds limit = kServerCallLimit);

Result<api::OrderRefunds> fetch_order_refunds(const api::ApiConfiguration& config, std::string_view order_id,
                                              std::chrono::milliseconds limit = kServerCallLimit);

Result<api::TableHistory> fetch_table_history(const api::ApiConfiguration& config, std::string_view table_id,
                                              const std::optional<DateTime>& from = std::nullopt,
                                              const std::optional<DateTime>& to = std::nullopt,
                                              std::chrono::milliseconds limit = kServerCallLimit);

Result<api::TillPreFill> fetch_current_till(const api::ApiConfiguration& config, std::string_view branch_id,
                                            const std::optional<std::string>& teller_id = std::nullopt,
                                            std::chrono::milliseconds limit = kServerCallLimit);

Result<api::OpenTicketView> fetch_open_ticket(Sleeper& sleeper, const api::ApiConfiguration& config,
                                              std::string_view ticket_id,
                                              std::chrono::milliseconds limit = kServerCallLimit);

Result<api::RoutingModeResponse> put_routing_mode(Sleeper& sleeper, const api::ApiConfiguration& config,
                                                  const api::RoutingModeRequest& body,
                                                  std::chrono::milliseconds limit = kServerCallLimit);

}  // namespace velto::net
