// CartEnv: what the cart's Store-level operations need of the core, handed in by the root
// (core/wiring/cart_wiring.h, cart_env(Core&)) so that the cart never reaches for the core itself.
//
// The cart reads the shared menu itself (menu::load_menu_items over `menu`, `locale` and
// `menu_sources`), before it takes the store lock, since a build reads the store. Two callables
// remain, each safe to call from any thread: the LAN's device id and the skewed clock, which the
// tests replace. The references live as long as the core; `locale` is read once, when the
// environment is made (the bridge makes one per call).
#pragma once

#include <functional>
#include <string>

#include "core/cart/cart_lock.h"
#include "core/menu/menu_slot.h"
#include "core/menu/shared_menu.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::cart {

struct CartEnv {
  CartLock& lock;
  store::Store& store;
  const session::SessionSlot& session;
  // The shared menu of the display locale (the catalog view) and where a build reads it.
  menu::MenuSlot& menu;
  menu::MenuSources menu_sources;
  // The core's language tag (texts the cart writes: staff-drink notices, refusals; the menu's).
  std::string locale;
  // This terminal's LAN device id (held-order claims).
  std::function<std::string()> device_id;
  // The current time with the server clock skew, RFC 3339 (held-order stamps).
  std::function<std::string()> now;
};

}  // namespace velto::cart
