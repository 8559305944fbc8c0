#include "core/wiring/charge_wiring.h"

#include <limits>
#include <memory>

#include "api/checkout_cloud.h"
#include "core/wiring/cart_wiring.h"
#include "core/core.h"
#include "core/wiring/held_order_wiring.h"
#include "core/wiring/loyalty_wiring.h"
#include "core/session/session.h"
#include "core/sync/scheduler.h"
#include "core/store/store.h"

namespace velto {

checkout::ChargeContext charge_context(Core& core) {
  std::int64_t offset_ms = 0;
  const std::int64_t skew_secs = core.clock_skew()->load();
  if (__builtin_mul_overflow(skew_secs, std::int64_t{1000}, &offset_ms)) {
    offset_ms = skew_secs > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  std::weak_ptr<Core> weak = core.self_ref();
  return checkout::ChargeContext{
      .cart = cart_env(core),
      .session = core.session_snapshot(),
      .locale = core.current_locale(),
      .created_at = core.now_with_clock_skew().to_rfc3339(),
      .lan_device_id = core.lan_device_id(),
      .clock_offset_ms = offset_ms,
      .floor = floor_actor(core),
      .now = [&core] { return core.now_with_clock_skew(); },
      .loyalty =
          checkout::ChargeLoyalty{
              .cloud = std::make_shared<const api::RestCheckoutCloud>(checkout_cloud(core)),
              .sleeper = core.sleeper(),
              .read_program = [&core] { return loyalty_program(core); },
          },
      .request_sync =
          [weak] {
            if (auto alive = weak.lock()) alive->scheduler().request_sync_soon();
          },
      .lan_notice = {},
  };
}

menu::PaymentScopeIds payment_scope_ids(Core& core) {
  return checkout::payment_scope_ids(core.session_snapshot(), core.lan_device_id());
}

}  // namespace velto
