/*
 * Connects a Core to the held-order table functions. Each call first builds the actor stamp
 * (device, skewed time, signed-in user, clock offset), then runs one table function in a store
 * transaction, whose result it returns unchanged.
 */
#include "core/held_order_calls.h"

#include <limits>

#include "core/core.h"
#include "core/store/store_tx.h"
#include "core/tables/draft_switch.h"
#include "core/tables/held_order_table.h"

namespace velto {

tables::FloorActor floor_actor(Core& core) {
  tables::FloorActor actor;
  actor.device_id = core.lan_device_id();
  actor.now = core.now_with_clock_skew().to_rfc3339();
  if (auto s = core.session_snapshot(); s && !s->user_id.empty()) actor.user_id = s->user_id;
  const std::int64_t skew = core.clock_skew()->load();
  // The skew is in seconds and the offset in milliseconds: -90 becomes -90000. A product outside
  // 64 bits is clamped to the limit on the skew's own side, so its sign survives.
  if (__builtin_mul_overflow(skew, std::int64_t{1000}, &actor.clock_offset_ms)) {
    actor.clock_offset_ms =
        skew > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return actor;
}

Result<void> assign_draft_table_call(Core& core, std::string_view held_id, const std::optional<std::string>& table_id) {
  const tables::FloorActor actor = floor_actor(core);
  return store::write_in_store_tx(core.store(), [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    return tables::assign_draft_table(locked, actor, held_id, table_id, views);
  });
}

Result<void> discard_draft(Core& core, std::string_view held_id) {
  const tables::FloorActor actor = floor_actor(core);
  // Cart first, store second: the cart stays held until the transaction has returned.
  auto cart_held = core.cart().lock();
  return store::write_in_store_tx(core.store(), [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    return tables::discard_cart_draft(locked, actor, held_id, views);
  });
}

}  // namespace velto
