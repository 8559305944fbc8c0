// The first step of a sign-out (core/wiring/sign_in_wiring.h: logout): every cart that holds lines
// becomes a held order, so nothing rung up is lost with the session.
//
// park_carts_on_sign_out: in one cart pass (cart/sign_out_carts.h: one transaction under the cart
//   lock, each cart in a savepoint of its own), each context holding lines parked with the branch
//   signed in (tables::park_cart_as_held_order; a table's on its table, written back into the held
//   order this terminal resumed), named by its header, else its table label, else "Walk-in" or the
//   table id. A cart that cannot be parked (or any cart without a branch) keeps its lines, with
//   the person signing out recorded as its owner when it has none. Runs while the session is
//   still installed: `who` is the person the orders name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/cart/cart_lock.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/tables/table_hold.h"

namespace velto::tables {

void park_carts_on_sign_out(cart::CartLock& lock, store::Store& store,
                            const std::optional<session::SessionSnapshot>& who,
                            const std::optional<std::string>& branch_id, const FloorActor& actor,
                            std::string_view locale);

}  // namespace velto::tables
