#include "core/floor/held_orders.h"

#include <mutex>

#include "core/core.h"

namespace velto {

void sweep_held_orders(Core& core) {
  std::lock_guard lock(core.cart_lock);
  auto held = core.store->kv_get("held:mirror");
  if (!held || !*held) return;  // nothing held, or unreadable: nothing to sweep
  // Held orders are kept until the floor's table states can tell which ones to discard.
}

}  // namespace velto
