// cart_wiring: the cart's view of the core (cart::CartEnv): its cart lock, store, session and menu
// slot, where a menu build reads the catalog, the display locale, this terminal's LAN device id
// and the time with the server clock skew. The bridge's cart calls build one per call.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/cart_view.h"
#include "core/menu/shared_menu.h"

namespace velto {

class Core;

// The references and callables live as long as `core`.
cart::CartEnv cart_env(Core& core);

// Lines as the screens show them (cart::name_lines_from_menu) over the menu of the core's language,
// for the calls that answer a cart's lines; an error passes through.
Result<std::vector<cart::CartLineView>> lines_in_display_language(Core& core,
                                                                  Result<std::vector<cart::CartLineView>> lines);

// One change of a context's lines and the cart as it then stands, for one answer: the change as
// its own call makes it (cart_add, cart_set_qty, cart_remove, cart_restore_removed,
// cart_apply_deal, cart_remove_deal); the staff-drink notices taken (the lines read again when there
// were any); the totals; the header kept right (cart::keep_cart_header); the deals; the deal
// notices taken last. A refused change fails with its refusal and takes nothing; a later read that
// fails fails the call with the change made (the caller reads the cart again).
Result<cart::CartView> change_cart_lines(Core& core, const std::optional<std::string>& table_id,
                                         const cart::CartChangeInput& change);

}  // namespace velto
