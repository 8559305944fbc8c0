#include "core/cart/line_names.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/recipe/rule_inputs.h"
#include "rules/catalog.h"

namespace velto::cart {

void name_lines_from_menu(std::vector<CartLineView>& lines, const menu::SharedMenu& menu) {
  // The add-on list by id (the first named one of each id), made at the first add-on to name: most
  // carts have none, and the list is the whole menu's.
  std::optional<std::unordered_map<std::string_view, std::string_view>> addon_names;
  const auto addon_name = [&](std::string_view id) -> std::optional<std::string_view> {
    if (!addon_names) {
      addon_names.emplace();
      for (const menu::AddonItemView& addon : menu.addons) {
        if (!addon.name.empty()) addon_names->try_emplace(addon.id, addon.name);
      }
    }
    if (auto at = addon_names->find(id); at != addon_names->end()) return at->second;
    return std::nullopt;
  };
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
  const auto rename = [&](std::string& name, std::string_view item_id, std::vector<CartAddonView>& chosen,
                          std::vector<CartOptionalView>& optionals) {
    const menu::MenuItemView* item = menu::find_menu_item(menu, item_id);
    if (item != nullptr && !item->name.empty()) name = item->name;
    for (CartAddonView& addon : chosen) {
      if (std::optional<std::string_view> listed = addon_name(addon.addon_item_id)) {
        addon.name = std::string(*listed);
      } else if (item != nullptr) {
        if (std::string_view shown = document_option_name(*item, addon.addon_item_id); !shown.empty()) {
          addon.name = std::string(shown);
        }
      }
    }
    if (item == nullptr) return;
    for (CartOptionalView& optional : optionals) {
      for (const menu::OptionalFieldView& field : item->optional_fields) {
        if (field.id != optional.optional_field_id) continue;
        if (!field.name.empty()) optional.name = field.name;
        break;
      }
    }
  };
  for (CartLineView& line : lines) {
    rename(line.name, line.item_id, line.addons, line.optionals);
    for (CartPartView& part : line.parts) rename(part.name, part.item_id, part.addons, part.optionals);
  }
}

}  // namespace velto::cart
