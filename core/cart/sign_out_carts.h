// The carts' part of a sign-out: the pass every sign-out step over the carts runs in, and the
// reset of the empty carts once the session is gone (core/wiring/sign_in_wiring.h: logout).
//
// cart_pass: one store transaction under the cart lock, each cart's work in a savepoint of its
//   own (in_savepoint): a cart whose work fails keeps its state while the others' work stands,
//   and a process killed half way leaves every cart as it was. Views are told after the commit;
//   a transaction that cannot begin or commit changes nothing and tells nothing.
// reset_empty_carts: the held orders of empty carts given back (stamped with `device_id` and
//   `now`), then every empty cart reset, the walk-in first, then the listed tables. The first cart
//   whose lines cannot be read, or whose reset fails, ends the reset there; only a reset that went
//   through every cart drops the legacy "cart:context" entry.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/sqlite/transaction.h"
#include "core/cart/cart_lock.h"
#include "core/store/store.h"

namespace velto::cart {

using CartPassBody = std::function<void(const store::StoreLock&, sqlite::Transaction&, std::vector<std::string>&)>;

void cart_pass(CartLock& lock, store::Store& store, const CartPassBody& body);

// Runs `step` in a savepoint: kept when it succeeds, taken back when it fails.
bool in_savepoint(sqlite::Transaction& tx, const std::function<Result<void>()>& step);

void reset_empty_carts(CartLock& lock, store::Store& store, std::string_view device_id, std::string_view now);

}  // namespace velto::cart
