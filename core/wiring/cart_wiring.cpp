/*
 * Binds the cart code to one core and adds what a sale needs from the menu. A plain change goes
 * straight to the cart code, while a combo change first builds its priced line from the menu and
 * the sell context, then takes the same path.
 */
#include "core/wiring/cart_wiring.h"

#include <utility>

#include "core/cart/combo_line.h"
#include "core/cart/line_names.h"
#include "core/core.h"
#include "core/wiring/menu_wiring.h"

namespace velto {

cart::CartEnv cart_env(Core& core) {
  // The locale is read once here, but the device id and the time are read at each call of their
  // callables.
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
  // A menu that fails to load is no error here: the lines go back with the names they came with.
  if (auto menu = load_menu_items(core)) cart::name_lines_from_menu(*lines, **menu);
  return lines;
}

Result<cart::StoredLine> combo_line_now(Core& core, std::string_view combo_id,
                                        std::span<const combos::ComboPickInput> picks, std::int64_t qty,
                                        const std::optional<std::string>& notes) {
  auto menu = load_menu_items(core);
  if (!menu) return fail(std::move(menu.error()));
  // This refers into what `menu` holds, so `menu` must stay in scope until the line is built.
  const menu::SharedMenu& shared = **menu;
  const combos::SellContext sell = load_sell_context(core, shared);
  return cart::build_combo_line(combos::ComboMenu{shared, shared.combos, shared.meal_refs}, sell, combo_id, picks, qty,
                                notes);
}

Result<cart::CartView> change_cart_lines(Core& core, const std::optional<std::string>& table_id,
                                         const cart::CartChangeInput& change) {
  // No table becomes the empty context, which is a cart of its own.
  const std::string context = table_id.value_or("");
  if (!cart::is_combo_change(change.kind)) return cart::change_cart_view(cart_env(core), context, change);
  // A combo's line is priced in the sale's context (branch time, channel), which the wiring reads.
  auto line = combo_line_now(core, change.combo_id, change.picks, change.qty, change.notes);
  // A refused combo returns before the cart call, so the cart is not touched.
  if (!line) return fail(std::move(line.error()));
  return cart::change_cart_view(cart_env(core), context, change, &*line);
}

}  // namespace velto
