#include "core/cart/held_orders.h"

#include "core/cart/cart_lock.h"
#include "core/store/cached_list.h"
#include "core/store/store.h"

namespace velto::cart {

Result<std::vector<HeldWire>> load_held_mirror(store::Store& store) {
  return store::load_cached_list<HeldWire>(store, "held:mirror");
}

void sweep_held_orders(CartLock& cart, store::Store& store) {
  auto lock = cart.lock();
  auto held = store.kv_get("held:mirror");
  if (!held || !*held) return;  // nothing held, or unreadable: nothing to sweep
  // Held orders are kept until the floor's table states can tell which ones to discard.
}

}  // namespace velto::cart
