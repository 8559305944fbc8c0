// One add-on item of the catalog as the shared menu holds it (`AddonItemView`): names already in
// the display language, the price widened to 64 bits.
//
// Minimal version: the fields the item's add-on list reads. Its ingredient lines and the menu build
// that fills it from "catalog:addons" arrive with the menu and catalog area. Money is signed
// 64-bit minor units.
#pragma once

#include <cstdint>
#include <string>

namespace velto::menu {

struct AddonItemView {
  std::string id;
  std::string name;
  std::string addon_type;
  std::int64_t default_price = 0;
  bool is_active = false;  // inactive add-ons stay in the list; readers pass them over

  bool operator==(const AddonItemView&) const = default;
};

}  // namespace velto::menu
