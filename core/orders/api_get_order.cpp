#include "core/orders/api_get_order.h"

#include <utility>

#include "api/orders_api.h"
#include "core/ledger/fold.h"
#include "core/net/net_state.h"
#include "core/orders/order_detail.h"
#include "core/print/time_format.h"
#include "core/store/store.h"

namespace velto::orders {

namespace {

void cache_fetched(store::Store& store, std::string_view order_id, const api::OrderFull& order) {
  auto text = json::parse(api::order_full_cache_text(order));
  if (!text) return;
  auto locked = store.store_lock();
  (void)ledger::order_details_put(ledger::ledger_conn(locked), order_id, *text);
}

}  // namespace

Result<api::OrderFull> api_get_order(store::Store& store, const session::SessionSlot& session,
                                     const net::NetState& net, std::string_view order_id,
                                     std::chrono::milliseconds limit) {
  auto local = order_detail_local(store, order_id);
  if (!local) return fail(std::move(local.error()));
  if (*local && !(*local)->behind_ledger) return std::move((*local)->order);

  const bool online = net::session_is_online(session);
  if (!online) {
    if (*local) return std::move((*local)->order);
    return fail(VeltoError::offline(std::string(kSaleNotHeld)));
  }

  const api::ApiConfiguration config = net.api_configuration();
  auto fetched = net::bounded_server_call(
      [&](std::stop_token stop) { return api::GetOrder(config, order_id, std::move(stop)); }, limit);
  if (!fetched) {
    // A copy the ledger has overtaken still beats no answer: its status is the ledger's.
    if (*local) return std::move((*local)->order);
    return fail(std::move(fetched.error()));
  }
  if (fetched->timezone) print::save_branch_tz(store, *fetched->timezone);
  cache_fetched(store, order_id, *fetched);
  return std::move(*fetched);
}

}  // namespace velto::orders
