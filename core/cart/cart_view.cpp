#include "core/cart/cart_view.h"

#include "core/cart/cart_conn.h"
#include "core/cart/cart_lines.h"

namespace velto::cart {

Result<CartMeta> keep_cart_header(const CartEnv& env, std::string_view table_id, std::string_view started_at) {
  const std::string device_id = env.device_id ? env.device_id() : std::string();
  const std::string now = env.now ? env.now() : std::string();
  return change_cart(env.lock, env.store, [&](const CartConn& db) -> Result<CartMeta> {
    auto lines = load_cart_lines(db, table_id);
    if (!lines) return fail(std::move(lines.error()));
    auto meta = load_cart_meta(db, table_id);
    if (!meta) return fail(std::move(meta.error()));
    CartMeta next = *meta;
    if (lines->empty()) {
      if (cart_draft_id(db, table_id)) {
        if (auto r = release_resumed_held_order(db, table_id, device_id, now); !r) return fail(std::move(r.error()));
      }
      next.name.clear();
      next.draft_id.reset();
      next.started_at.reset();
      next.customer_id.reset();
    } else if (!next.started_at && !started_at.empty()) {
      next.started_at = std::string(started_at);
    }
    if (next == *meta) return next;
    if (auto r = store_cart_meta(db, table_id, next); !r) return fail(std::move(r.error()));
    return next;
  });
}

}  // namespace velto::cart
