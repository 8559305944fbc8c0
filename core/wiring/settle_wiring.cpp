/*
 * Commits a ticket's settle locally, gives the queued command a short chance to reach the service,
 * then reads back whatever order id is known by then.
 */
#include "core/wiring/settle_wiring.h"

#include <utility>

#include "api/checkout_cloud.h"
#include "core/core.h"
#include "core/wiring/loyalty_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "core/obs/background.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/sync/outbox_flush.h"
#include "core/sync/scheduler.h"

namespace velto {

Result<std::optional<std::string>> settle_open_ticket(Core& core, const checkout::SettleTicketInput& input) {
  const api::RestCheckoutCloud cloud = checkout_cloud(core);
  const checkout::SettleContext context{
      .store = core.store(),
      .session = core.session(),
      .cloud = cloud,
      .sleeper = core.sleeper(),
      .locale = core.current_locale(),
      .lan_device_id = core.lan_device_id(),
      .now = core.now_with_clock_skew(),
      .skew_secs = core.clock_skew()->load(),
  };
  // A refused settle returns here, so it neither starts a drain nor waits for one.
  if (auto settled = checkout::settle_ticket(context, input); !settled) return fail(std::move(settled.error()));
  // Comes before the read below, so that a reply arriving within the bounded wait can still be
  // seen; offline there is no wait.
  flush_outbox_soon(core, {checkout::settle_item_id(input.ticket_id)});
  // An empty optional is still a success: the sale is queued and the service has not answered yet.
  return checkout::settled_order_id(core.store(), input.ticket_id);
}

void flush_outbox_soon(Core& core, std::vector<std::string> ids) {
  sync::flush_outbox_soon(core.scheduler(), core.session(), core.sleeper(), core.tasks(), core.publisher(),
                          std::move(ids), drain_values(core));
}

}  // namespace velto
