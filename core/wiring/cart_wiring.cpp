#include "core/wiring/cart_wiring.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_map>

#include "core/cart/add_item.h"
#include "core/cart/cart_deals.h"
#include "core/cart/cart_totals.h"
#include "core/cart/kitchen_notes.h"
#include "core/cart/line_changes.h"
#include "core/cart/line_names.h"
#include "core/cart/staff_drinks.h"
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

Result<cart::CartView> change_cart_lines(Core& core, const std::optional<std::string>& table_id,
                                         const cart::CartChangeInput& change) {
  const cart::CartEnv env = cart_env(core);
  const std::string context = table_id.value_or("");
  Result<std::vector<cart::CartLineView>> changed = [&]() -> Result<std::vector<cart::CartLineView>> {
    switch (change.kind) {
      case cart::CartChangeKind::add_item:
        return cart::add_item_to_cart(env, context, change.item_id, change.name, change.unit_price_minor);
      case cart::CartChangeKind::set_qty: return cart::set_cart_line_qty(env, context, change.line_key, change.qty);
      case cart::CartChangeKind::remove_line: return cart::remove_cart_line(env, context, change.line_key);
      case cart::CartChangeKind::restore_removed: return cart::restore_removed_lines(env, context);
      case cart::CartChangeKind::apply_deal: return cart::apply_deal_to_cart(env, context, change.deal_id);
      case cart::CartChangeKind::remove_deal: return cart::remove_cart_deal(env, context, change.deal_id);
    }
    return fail(VeltoError::validation("change", "unknown change"));
  }();
  if (!changed) return fail(std::move(changed.error()));
  cart::CartView view;
  view.staff_drink_notices = cart::take_staff_drink_notices(env, context);
  if (!view.staff_drink_notices.empty()) {
    // The notices may come of a change made elsewhere: the lines as the cart has them now.
    changed = cart::cart_lines_with_notes(env, context);
    if (!changed) return fail(std::move(changed.error()));
  }
  auto lines = lines_in_display_language(core, std::move(changed));
  if (!lines) return fail(std::move(lines.error()));
  view.lines = std::move(*lines);
  auto totals = cart::session_cart_totals(env, context);
  if (!totals) return fail(std::move(totals.error()));
  view.totals = std::move(*totals);
  auto meta = cart::keep_cart_header(env, context, change.started_at);
  if (!meta) return fail(std::move(meta.error()));
  view.meta = std::move(*meta);
  view.deal_suggestions = cart::list_deal_suggestions(env, context);
  view.applied_deals = cart::applied_deal_views(core.store(), context);
  view.deal_notices = cart::take_cart_deal_notices(env, context);
  return view;
}

}  // namespace velto
