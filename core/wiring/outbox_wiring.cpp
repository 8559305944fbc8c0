/*
 * Ties the outbox drain to one core. Both the waited-for flush and the publisher's pass get their
 * terminal values from drain_values, and reviving a till's dead items ends in that same flush.
 */
#include "core/wiring/outbox_wiring.h"

#include "core/checkout/order_request_pieces.h"
#include "core/core.h"
#include "core/session/device_code.h"
#include "core/store/outbox.h"
#include "core/sync/event_publisher.h"

namespace velto {

sync::DrainValues drain_values(Core& core) {
  return sync::DrainValues{.locale = core.current_locale(),
                           .lan_device_id = core.lan_device_id(),
                           .device_code = session::ensure_device_code(core.store())};
}

Result<void> flush_outbox(Core& core) { return core.outbox_drain().flush(drain_values(core)); }

void publish_events(Core& core, std::vector<std::string> ids) {
  core.publisher().publish(std::move(ids), drain_values(core));
}

// The count is taken before the pass runs: with three items revived and the terminal offline, the
// answer is still 3.
Result<std::uint32_t> retry_till_outbox(Core& core, std::string_view till_id) {
  auto revived = store::outbox_revive_dead_for_till(core.store(), till_id);
  if (!revived) return fail(std::move(revived.error()));
  (void)flush_outbox(core);
  return *revived;
}

}  // namespace velto
