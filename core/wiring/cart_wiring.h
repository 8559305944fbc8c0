// cart_wiring: the cart's view of the core (cart::CartEnv): its cart lock, store, session and menu
// slot, where a menu build reads the catalog, the display locale, this terminal's LAN device id
// and the time with the server clock skew. The bridge's cart calls build one per call.
#pragma once

#include <vector>

#include "base/error.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_line_view.h"

namespace velto {

class Core;

// The references and callables live as long as `core`.
cart::CartEnv cart_env(Core& core);

// Lines as the screens show them (cart::name_lines_from_menu) over the menu of the core's language,
// for the calls that answer a cart's lines; an error passes through.
Result<std::vector<cart::CartLineView>> lines_in_display_language(Core& core,
                                                                  Result<std::vector<cart::CartLineView>> lines);

}  // namespace velto
