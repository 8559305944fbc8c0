/*
 * Runs each header, note or release change inside one cart::change_cart call, with the device id
 * and time for a release fetched beforehand.
 */
#include "core/checkout/cart_header.h"

#include "core/cart/cart_conn.h"
#include "core/cart/cart_lines.h"
#include "core/cart/held_orders.h"

namespace velto::checkout {

Result<void> cart_set_meta(const cart::CartEnv& env, std::string_view table_id, cart::CartMeta meta) {
  // Either callback may be unset; an empty string is then passed to the release.
  const std::string device_id = env.device_id ? env.device_id() : std::string();
  const std::string now = env.now ? env.now() : std::string();
  return cart::change_cart(env.lock, env.store, [&](const cart::CartConn& db) -> Result<void> {
    // The recorded draft id has to be read before store_cart_meta overwrites the header that holds
    // it.
    meta.draft_id = cart::cart_draft_id(db, table_id);
    if (meta.draft_id) {
      auto lines = cart::load_cart_lines(db, table_id);
      if (!lines) return fail(std::move(lines.error()));
      if (lines->empty()) {
        if (auto r = cart::release_resumed_held_order(db, table_id, device_id, now); !r) return r;
        // Cleared after the release has succeeded, so the stored header does not point to a held
        // order this cart has given back.
        meta.draft_id.reset();
      }
    }
    return cart::store_cart_meta(db, table_id, meta);
  });
}

Result<void> cart_set_note(const cart::CartEnv& env, std::string_view table_id, const std::optional<std::string>& note) {
  return cart::change_cart(env.lock, env.store,
                           [&](const cart::CartConn& db) { return cart::store_cart_note(db, table_id, note); });
}

Result<void> release_draft(const cart::CartEnv& env, std::string_view draft_id) {
  const std::string device_id = env.device_id ? env.device_id() : std::string();
  const std::string now = env.now ? env.now() : std::string();
  return cart::change_cart(env.lock, env.store, [&](const cart::CartConn& db) {
    return cart::release_held_order(db, draft_id, device_id, now);
  });
}

}  // namespace velto::checkout
