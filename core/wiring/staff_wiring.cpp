#include "core/wiring/staff_wiring.h"

#include <memory>

#include "core/core.h"
#include "core/sync/scheduler.h"
#include "core/wiring/cart_wiring.h"

namespace velto {

staff::StaffEnv staff_env(Core& core) {
  std::weak_ptr<Core> weak = core.self_ref();
  return staff::StaffEnv{
      .cart = cart_env(core),
      .now = [&core] { return core.now_with_clock_skew(); },
      .skew_secs = core.clock_skew()->load(),
      .request_sync =
          [weak] {
            if (auto alive = weak.lock()) alive->scheduler().request_sync_soon();
          },
      .lan_notice = {},
  };
}

}  // namespace velto
