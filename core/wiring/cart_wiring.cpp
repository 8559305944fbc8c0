#include "core/wiring/cart_wiring.h"

#include "core/cart/line_names.h"
#include "core/core.h"
#include "core/wiring/menu_wiring.h"

namespace velto {

cart::CartEnv cart_env(Core& core) {
  return cart::CartEnv{
      .lock = core.cart(),
      .store = core.store(),
      .session = core.session(),
      .menu = core.menu(),
      .menu_sources = menu_sources(core),
      .locale = core.current_locale(),
      .device_id = [&core] { return core.lan_device_id(); },
      .now = [&core] { return core.now_with_clock_skew().to_rfc3339(); },
  };
}

Result<std::vector<cart::CartLineView>> lines_in_display_language(Core& core,
                                                                  Result<std::vector<cart::CartLineView>> lines) {
  if (!lines || lines->empty()) return lines;
  if (auto menu = load_menu_items(core)) cart::name_lines_from_menu(*lines, **menu);
  return lines;
}

}  // namespace velto
