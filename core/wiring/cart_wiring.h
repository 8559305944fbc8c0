// cart_wiring: the cart's view of the core (cart::CartEnv): its cart lock, store, session and menu
// slot, where a menu build reads the catalog, the display locale, this terminal's LAN device id
// and the time with the server clock skew. The bridge's cart calls build one per call.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/cart_view.h"
#include "core/cart/stored_line.h"
#include "core/combos/combo_model.h"
#include "core/menu/shared_menu.h"

namespace velto {

class Core;

// The references and callables live as long as `core`.
cart::CartEnv cart_env(Core& core);

// Lines as the screens show them (cart::name_lines_from_menu) over the menu of the core's language,
// for the calls that answer a cart's lines; an error passes through.
Result<std::vector<cart::CartLineView>> lines_in_display_language(Core& core,
                                                                  Result<std::vector<cart::CartLineView>> lines);

// A combo's line with its picks priced in the sale's context read now (the menu's error when it
// cannot be read, the combo's refusal as build_combo_line words it).
Result<cart::StoredLine> combo_line_now(Core& core, std::string_view combo_id,
                                        std::span<const combos::ComboPickInput> picks, std::int64_t qty,
                                        const std::optional<std::string>& notes);

// One change of a context's lines and the cart as it then stands (cart::change_cart_view), a combo's
// line built first in the sale's context read now.
Result<cart::CartView> change_cart_lines(Core& core, const std::optional<std::string>& table_id,
                                         const cart::CartChangeInput& change);

}  // namespace velto
