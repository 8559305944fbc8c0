#include "core/wiring/cart_wiring.h"

#include <string_view>
#include <unordered_map>

#include "core/wiring/menu_wiring.h"
#include "core/core.h"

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
  const auto item_name = [&](std::string& name, std::string_view id) {
    const menu::MenuItemView* item = menu::find_menu_item(menu, id);
    if (item != nullptr && !item->name.empty()) name = item->name;
  };
  std::unordered_map<std::string_view, std::string_view> addons;
  for (const menu::AddonItemView& addon : menu.addons) {
    if (!addon.name.empty()) addons.try_emplace(addon.id, addon.name);
  }
  const auto addon_names = [&](std::vector<cart::CartAddonView>& chosen) {
    for (cart::CartAddonView& addon : chosen) {
      if (auto at = addons.find(addon.addon_item_id); at != addons.end()) addon.name = std::string(at->second);
    }
  };
  for (cart::CartLineView& line : lines) {
    item_name(line.name, line.item_id);
    addon_names(line.addons);
    for (cart::CartPartView& part : line.parts) {
      item_name(part.name, part.item_id);
      addon_names(part.addons);
    }
  }
}

Result<std::vector<cart::CartLineView>> lines_in_display_language(Core& core,
                                                                  Result<std::vector<cart::CartLineView>> lines) {
  if (!lines || lines->empty()) return lines;
  if (auto menu = load_menu_items(core)) name_lines_from_menu(*lines, **menu);
  return lines;
}

}  // namespace velto
