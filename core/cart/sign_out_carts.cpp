/*
 * Runs sign-out work over all carts in one store transaction, with a savepoint around each write
 * step. reset_empty_carts hands its work to cart_pass as a body, and the body wraps its steps in
 * in_savepoint. The body returns nothing, so leaving it early does not undo anything: cart_pass
 * still commits the steps that were kept.
 */
#include "core/cart/sign_out_carts.h"

#include <utility>

#include "core/cart/cart_conn.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/kitchen_notes.h"

namespace velto::cart {

void cart_pass(CartLock& lock, store::Store& store, const CartPassBody& body) {
  // The cart lock is taken before the store lock. The inner block ends the transaction and frees
  // the store lock before the views are told, while the cart lock is held to the end.
  auto cart_held = lock.lock();
  std::vector<std::string> views;
  {
    auto locked = store.store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::immediate);
    if (!tx) return;
    body(std::as_const(locked), *tx, views);
    if (!tx->commit()) return;
  }
  store.publish_view_changes(views);
}

bool in_savepoint(sqlite::Transaction& tx, const std::function<Result<void>()>& step) {
  auto point = sqlite::Savepoint::begin(tx);
  if (!point) return false;
  if (!step()) return false;  // the savepoint's guard rolls back
  return point->release().has_value();
}

void reset_empty_carts(CartLock& lock, store::Store& store, std::string_view device_id, std::string_view now) {
  cart_pass(lock, store, [&](const store::StoreLock& locked, sqlite::Transaction& tx, std::vector<std::string>&) {
    const CartConn db = cart_conn(locked);
    // This first round is best effort: a cart whose lines cannot be read, or whose release fails,
    // is passed over and the next one is tried.
    if (auto contexts = cart_context_keys(db)) {
      for (const std::string& context : *contexts) {
        auto lines = cart_lines_with_notes(db, context);
        if (!lines || !lines->empty()) continue;
        (void)in_savepoint(tx, [&] { return release_resumed_held_order(db, context, device_id, now); });
      }
    }
    auto tables = load_cart_context_tables(db);
    if (!tables) return;
    std::vector<std::string> contexts{""};
    contexts.insert(contexts.end(), tables->begin(), tables->end());
    for (const std::string& context : contexts) {
      auto lines = load_cart_lines(db, context);
      if (!lines) return;
      if (!lines->empty()) continue;
      // Leaving here also skips the drop of the legacy entry below, while resets already made for
      // earlier carts are still committed.
      if (!in_savepoint(tx, [&] { return clear_cart_state(db, context); })) return;
    }
    (void)in_savepoint(tx, [&] { return drop_legacy_cart_context(db); });
  });
}

}  // namespace velto::cart
