// One add-on item of the catalog as the shared menu holds it and the UI lists it (`AddonItemView`,
// with its ingredient lines `AddonIngredientView`), made from the cached `FullAddon`.
//
// addon_item_view: the id in lower-case hyphenated form, the name picked for the locale
// (rules::pick_translation of `name_translations`, else the stored name), the type and active
// flag as stored, the price widened to 64 bits, and one ingredient view per stored line in order:
// texts as stored, an empty `org_ingredient_id` as none, the quantity through json_quantity (0 when
// it gives none). Pure. The field tables give the wire order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "core/menu/full_addon.h"

namespace velto::menu {

struct AddonIngredientView {
  std::string ingredient_name;
  std::string ingredient_unit;
  std::optional<std::string> org_ingredient_id;
  double quantity_used = 0;

  bool operator==(const AddonIngredientView&) const = default;
  static constexpr std::string_view json_name = "AddonIngredientView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = AddonIngredientView;
    return std::make_tuple(VELTO_FIELD(ingredient_name), VELTO_FIELD(ingredient_unit), VELTO_FIELD(org_ingredient_id),
                           VELTO_FIELD(quantity_used));
  }
};

struct AddonItemView {
  std::string id;
  std::string name;
  std::string addon_type;
  std::int64_t default_price = 0;
  bool is_active = false;  // inactive add-ons stay in the list; readers pass them over
  std::vector<AddonIngredientView> ingredients;

  bool operator==(const AddonItemView&) const = default;
  static constexpr std::string_view json_name = "AddonItemView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = AddonItemView;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(addon_type), VELTO_FIELD(default_price),
                           VELTO_FIELD(is_active), VELTO_FIELD(ingredients));
  }
};

AddonItemView addon_item_view(const FullAddon& addon, std::string_view locale);

}  // namespace velto::menu
