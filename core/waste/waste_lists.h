// The lists of the waste screen: menu items that have a recipe, the branch's active ingredients
// with the units they may be entered in, and the six reasons.
//
// Searches are trimmed and lower-cased (full Unicode); an empty search matches everything, else a
// name matches when its lower-cased form contains it. Both lists are sorted stably by the
// lower-cased name (text/list_orderings.h).
// - waste_items: the catalog's items with at least one recipe line naming an ingredient; `sizes`
//   the item's size labels, in catalog order, that some recipe line names. Fails only when the
//   catalog does not load.
// - waste_ingredients: the session's branch (its error as it stands); rows without a text id or
//   name are left out; unit "pcs" when the row has none; `units` those of the same kind.
// - waste_reasons: expired, spoiled, damaged, overproduction, theft, other, labelled by
//   "waste.reason_" + the code in the locale.
// - fold_item_names: makes what waste_items keeps of `menu` now (its folded names and the list's
//   order, kept for the last two menus searched), for a thread that built a menu off the UI's, so
//   that the sheet's first search of it folds and sorts nothing. A name either of those two menus
//   holds is not folded again.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/waste/waste.h"

namespace velto::menu {
struct SharedMenu;
}  // namespace velto::menu

namespace velto::waste {

struct WasteItemView {
  std::string id;
  std::string name;
  std::vector<std::string> sizes;

  bool operator==(const WasteItemView&) const = default;
};

struct WasteIngredientView {
  std::string id;
  std::string name;
  std::string unit;
  std::vector<std::string> units;

  bool operator==(const WasteIngredientView&) const = default;
};

struct WasteReasonView {
  std::string code;
  std::string label;

  bool operator==(const WasteReasonView&) const = default;
};

Result<std::vector<WasteItemView>> waste_items(const WasteEnv& env, std::string_view search);
// The same over a menu already built (the UI thread's quick call: nothing else is read).
std::vector<WasteItemView> waste_items(const std::shared_ptr<const menu::SharedMenu>& menu, std::string_view search);
Result<std::vector<WasteIngredientView>> waste_ingredients(const WasteEnv& env, std::string_view search);
std::vector<WasteReasonView> waste_reasons(std::string_view locale);
void fold_item_names(const std::shared_ptr<const menu::SharedMenu>& menu);

}  // namespace velto::waste
