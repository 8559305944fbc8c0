#include "core/cart/held_orders.h"

#include <algorithm>

#include "base/wide_int.h"
#include "core/cart/cart_lock.h"
#include "core/store/cached_list.h"
#include "core/store/store.h"

namespace velto::cart {
namespace {

constexpr std::string_view kHeldMirror = "held:mirror";

}  // namespace

Result<std::vector<HeldWire>> load_held_mirror(store::Store& store) {
  return store::load_cached_list<HeldWire>(store, kHeldMirror);
}

Result<std::vector<HeldWire>> load_held_mirror(const CartConn& db) {
  return read_record<std::vector<HeldWire>>(db, kHeldMirror);
}

Result<void> save_held_mirror(const CartConn& db, const std::vector<HeldWire>& held) {
  return write_entry(db, kHeldMirror, json::to_json(held));
}

Result<void> release_held_order(const CartConn& db, std::string_view held_id, std::string_view device_id,
                                std::string_view now) {
  auto held = load_held_mirror(db);
  if (!held) return fail(std::move(held.error()));
  const auto it = std::find_if(held->begin(), held->end(), [&](const HeldWire& h) { return h.id == held_id; });
  if (it == held->end() || it->status != "resumed" || it->claimed_by_device != device_id) return {};
  it->status = "held";
  it->claimed_by_device.reset();
  if (it->revision < kI64Max) it->revision += 1;  // a stored revision at the limit stays there
  it->updated_at = std::string(now);
  return save_held_mirror(db, *held);
}

void sweep_held_orders(CartLock& cart, store::Store& store) {
  auto lock = cart.lock();
  auto held = store.kv_get(kHeldMirror);
  if (!held || !*held) return;  // nothing held, or unreadable: nothing to sweep
  // Held orders are kept until the floor's table states can tell which ones to discard.
}

}  // namespace velto::cart
