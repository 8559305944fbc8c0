// CartEnv: what the cart's Store-level operations need of the core, handed in by the root
// (core/cart_env.h, cart_env(Core&)) so that the cart never reaches for the core itself.
//
// The callables run before the cart takes the store lock (a menu build reads the store), on the
// calling thread; each must be safe to call from any thread. The references live as long as the
// core.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "core/cart/cart_lock.h"
#include "core/menu/shared_menu.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::cart {

struct CartEnv {
  CartLock& lock;
  store::Store& store;
  const session::SessionSlot& session;
  // The shared menu of the display locale (the catalog view).
  std::function<Result<std::shared_ptr<const menu::SharedMenu>>()> load_menu;
  // This terminal's LAN device id (held-order claims).
  std::function<std::string()> device_id;
  // The current time with the server clock skew, RFC 3339 (held-order stamps).
  std::function<std::string()> now;
  // The core's current language tag (texts the cart writes: staff-drink notices, refusals).
  std::function<std::string()> locale;
};

}  // namespace velto::cart
