// clear_all_carts: empties every cart of the terminal at once (the bridge's cart_clear_all), and
// clear_cart one cart (the bridge's cart_clear).
//
// In one transaction under the cart lock: gives back the held order each context was resumed
// from (walk-in first, then the listed tables; a failure there is dropped), writes the reset value
// of every per-context entry (cart_keys.h: kResetValues, in that order) for the walk-in cart and
// every listed table, empties the table list and deletes "cart:context". A failure leaves every
// entry as it was. "cart:drafts", "cart:deal_notices" and "cart:staff_notices" are not touched.
#pragma once

#include <string_view>

#include "base/error.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_env.h"

namespace velto::cart {

Result<void> clear_all_carts(const CartEnv& env);
// The held-connection form; `device_id` and `now` stamp the held orders given back.
Result<void> clear_all_carts(const CartConn& db, std::string_view device_id, std::string_view now);

// In one transaction under the cart lock: gives back the held order the context was resumed from
// (release_resumed_held_order), then writes the reset value of every per-context entry
// (clear_cart_state), the kitchen notes included, so the next sale prints none of this one's. A
// table context stays listed. A failure leaves every entry as it was.
Result<void> clear_cart(const CartEnv& env, std::string_view table_id);

}  // namespace velto::cart
