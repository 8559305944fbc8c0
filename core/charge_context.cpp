#include "core/charge_context.h"

#include <limits>

#include "core/core.h"

namespace velto {

checkout::ChargeContext charge_context(Core& core) {
  std::int64_t offset_ms = 0;
  const std::int64_t skew_secs = core.clock_skew()->load();
  if (__builtin_mul_overflow(skew_secs, std::int64_t{1000}, &offset_ms)) {
    offset_ms = skew_secs > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  std::weak_ptr<Core> weak = core.self_ref();
  return checkout::ChargeContext{
      .store = core.store(),
      .cart_lock = core.cart(),
      .session = core.session_snapshot(),
      .locale = core.current_locale(),
      .created_at = core.now_with_clock_skew().to_rfc3339(),
      .lan_device_id = core.lan_device_id(),
      .clock_offset_ms = offset_ms,
      .request_sync =
          [weak] {
            if (auto alive = weak.lock()) alive->scheduler().request_sync_soon();
          },
  };
}

}  // namespace velto
