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
#include "core/cart/staff_drinks.h"
#include "core/core.h"
#include "core/recipe/rule_inputs.h"
#include "core/wiring/menu_wiring.h"
#include "rules/catalog.h"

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

void name_lines_from_menu(std::vector<cart::CartLineView>& lines, const menu::SharedMenu& menu) {
  std::unordered_map<std::string_view, std::string_view> addons;
  for (const menu::AddonItemView& addon : menu.addons) {
    if (!addon.name.empty()) addons.try_emplace(addon.id, addon.name);
  }
  // The name of an option of the item's catalog-document groups that the add-on list lacks: the
  // item's rule inputs keep those options, named in the menu's language, after the add-on list's.
  const auto document_option_name = [&](const menu::MenuItemView& item, std::string_view id) -> std::string_view {
    const std::span<const rules::OptionView> options = recipe::menu_item_rule_inputs(menu, item).options;
    for (const rules::OptionView& option : options.subspan(std::min(options.size(), menu.addons.size()))) {
      if (option.id == id) return option.name;
    }
    return {};
  };
  // One line or pick: its name from its item, each add-on from the add-on list (else from the
  // item's catalog-document options) and each optional field from the item's fields.
  const auto rename = [&](std::string& name, std::string_view item_id, std::vector<cart::CartAddonView>& chosen,
                          std::vector<cart::CartOptionalView>& optionals) {
    const menu::MenuItemView* item = menu::find_menu_item(menu, item_id);
    if (item != nullptr && !item->name.empty()) name = item->name;
    for (cart::CartAddonView& addon : chosen) {
      if (auto at = addons.find(addon.addon_item_id); at != addons.end()) {
        addon.name = std::string(at->second);
      } else if (item != nullptr) {
        if (std::string_view shown = document_option_name(*item, addon.addon_item_id); !shown.empty()) {
          addon.name = std::string(shown);
        }
      }
    }
    if (item == nullptr) return;
    for (cart::CartOptionalView& optional : optionals) {
      for (const menu::OptionalFieldView& field : item->optional_fields) {
        if (field.id != optional.optional_field_id) continue;
        if (!field.name.empty()) optional.name = field.name;
        break;
      }
    }
  };
  for (cart::CartLineView& line : lines) {
    rename(line.name, line.item_id, line.addons, line.optionals);
    for (cart::CartPartView& part : line.parts) rename(part.name, part.item_id, part.addons, part.optionals);
  }
}

Result<std::vector<cart::CartLineView>> lines_in_display_language(Core& core,
                                                                  Result<std::vector<cart::CartLineView>> lines) {
  if (!lines || lines->empty()) return lines;
  if (auto menu = load_menu_items(core)) name_lines_from_menu(*lines, **menu);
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
