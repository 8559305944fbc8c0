/*
 * Builds the cart's environment from a Core; its callbacks capture that Core by reference, so it
 * must outlive them, and query it at each call.
 */
#include "core/cart_env.h"

#include "core/wiring/menu_wiring.h"
#include "core/core.h"

namespace velto {

cart::CartEnv cart_env(Core& core) {
  return cart::CartEnv{
      core.cart(),
      core.store(),
      core.session(),
      [&core] { return load_menu_items(core); },
      [&core] { return core.lan_device_id(); },
      [&core] { return core.now_with_clock_skew().to_rfc3339(); },
      [&core] { return core.current_locale(); },
  };
}

}  // namespace velto
