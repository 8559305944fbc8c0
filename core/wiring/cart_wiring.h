// cart_wiring: the cart's view of the core (cart::CartEnv): its cart lock, store, session and menu
// slot, where a menu build reads the catalog, the display locale, this terminal's LAN device id
// and the time with the server clock skew. The bridge's cart calls build one per call.
#pragma once

#include "core/cart/cart_env.h"

namespace velto {

class Core;

// The references and callables live as long as `core`.
cart::CartEnv cart_env(Core& core);

}  // namespace velto
