// api_get_order: one order by id in the service's full shape, for the order detail, refund and
// reprint screens. What the terminal holds answers first; the service is asked only for what it
// does not hold (or holds behind its ledger), and what it answers is cached.
//
// | held locally (order_detail_local)           | online | result                                   |
// |---------------------------------------------|--------|------------------------------------------|
// | the store fails                             | any    | the store's error; no request            |
// | a cached copy, or a ledger row with lines   | any    | that order; no request                   |
// | a cached copy behind its ledger row         | no     | the copy with the row's status laid over |
// | a cached copy behind its ledger row         | yes    | fetched anew; if that fails, the laid copy |
// | nothing                                     | no     | offline "this sale is not on this device yet — open it once online" |
// | nothing                                     | yes    | GetOrder under bounded_server_call       |
//
// A fetched order: its `timezone`, when a known IANA zone, goes to kv "branch_tz"
// (print::save_branch_tz); the order is cached in `order_details` under the id exactly as given,
// as order_full_cache_text writes it (a failed write is dropped: the order is still returned and
// the next call asks again). Nothing is cached after a failure. The store lock is taken for the
// local look-up and for the cache write, never across the request.
#pragma once

#include <chrono>
#include <string_view>

#include "api/models/orders.h"
#include "base/error.h"
#include "core/net/bounded_call.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::session {
class SessionSlot;
}  // namespace velto::session

namespace velto::net {
class NetState;
}  // namespace velto::net

namespace velto::orders {

inline constexpr std::string_view kSaleNotHeld = "this sale is not on this device yet — open it once online";

Result<api::OrderFull> api_get_order(store::Store& store, const session::SessionSlot& session,
                                     const net::NetState& net, std::string_view order_id,
                                     std::chrono::milliseconds limit = net::kServerCallLimit);

}  // namespace velto::orders
