/*
 * Resets the entries of one cart or of all carts, after giving back the held orders those carts
 * were resumed from. Both forms taking a CartEnv read the device id and the time first, then do
 * all their writes through the one connection change_cart hands them. An error returned by any
 * step therefore fails the whole change.
 */
#include "core/cart/clear_all_carts.h"

#include "core/cart/cart_context.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_meta.h"

namespace velto::cart {

Result<void> clear_all_carts(const CartConn& db, std::string_view device_id, std::string_view now) {
  auto contexts = cart_context_keys(db);
  if (!contexts) return fail(std::move(contexts.error()));
  for (const std::string& table_id : *contexts) {
    // Every release runs before the first reset: the order is found through the draft id in the
    // cart's header, and the resets below wipe that header.
    if (auto r = release_resumed_held_order(db, table_id, device_id, now); !r) return r;
  }
  for (const std::string& table_id : *contexts) {
    for (const ResetValue& reset : kResetValues) {
      if (auto r = write_entry(db, cart_key(reset.entry, table_id), reset.value); !r) return r;
    }
  }
  if (auto r = write_entry(db, entry::context_tables, "[]"); !r) return r;
  return drop_legacy_cart_context(db);
}

Result<void> clear_all_carts(const CartEnv& env) {
  const std::string device = env.device_id();
  const std::string now = env.now();
  return change_cart(env.lock, env.store, [&](const CartConn& db) { return clear_all_carts(db, device, now); });
}

Result<void> clear_cart(const CartEnv& env, std::string_view table_id) {
  const std::string device = env.device_id();
  const std::string now = env.now();
  return change_cart(env.lock, env.store, [&](const CartConn& db) -> Result<void> {
    if (auto r = release_resumed_held_order(db, table_id, device, now); !r) return r;
    return clear_cart_state(db, table_id);
  });
}

}  // namespace velto::cart
