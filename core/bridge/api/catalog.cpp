// Bodies of the catalog calls: the menu, its items, add-ons and groups, combos and meals.
#include "core/bridge/gen/api.h"
#include "core/cart/configured_line.h"
#include "core/core.h"
#include "core/menu/category_style.h"
#include "core/recipe/recipe_for_selection.h"
#include "core/wiring/catalog_wiring.h"
#include "core/wiring/menu_wiring.h"

namespace velto::bridge::api {

namespace {

// The built menu with its combos and the sale's context now, for a call on the UI's thread; none
// when the menu is not built (its build is started: "menu" is published once it is there).
template <class Body>
auto with_combo_menu(Core& core, Body&& body) -> decltype(body(std::declval<const combos::ComboMenu&>(),
                                                               std::declval<const combos::SellContext&>())) {
  // This local shared_ptr keeps the menu alive until body returns, so what body reads through it
  // stays valid even if the core takes up a newer menu meanwhile.
  const std::shared_ptr<const menu::SharedMenu> menu = menu_for_sync(core);
  // Body must return an optional, since nullopt has to convert to its type. A caller therefore
  // sees the same empty answer for an unbuilt menu and for a body that found nothing; menu_ready
  // tells the two apart.
  if (menu == nullptr) return std::nullopt;
  const menu::SharedMenu& shared = *menu;
  combos::SellContext context = load_sell_context(core, shared);
  // The ComboMenu is a temporary and context a local, so both end with this call. Body must return
  // values that stand on their own, not pointers or references into either.
  return body(combos::ComboMenu{shared, shared.combos, shared.meal_refs}, context);
}

// The same with the menu's error when it cannot be read, for the calls that fail.
template <class Body>
auto with_combo_menu_or_fail(Core& core, Body&& body)
    -> decltype(body(std::declval<const combos::ComboMenu&>(), std::declval<const combos::SellContext&>())) {
  auto menu = load_menu_items(core);
  // Body has to return a Result here, because the menu's error is handed on in that type before
  // body is run.
  if (!menu) return fail(menu.error());
  const menu::SharedMenu& shared = **menu;
  combos::SellContext context = load_sell_context(core, shared);
  return body(combos::ComboMenu{shared, shared.combos, shared.meal_refs}, context);
}

}  // namespace

// The core is left unnamed because the style depends on the name and the dark flag alone, so this
// can be asked before a menu is built.
menu::CatStyleView category_style(Core&, std::string name, bool dark) { return menu::category_style(name, dark); }

std::optional<combos::ComboDetail> combo_detail(Core& core, std::string combo_id) {
  std::string locale = core.current_locale();
  // Capturing the id and locale by reference is sound because with_combo_menu runs the lambda
  // before it returns, while both are still in scope.
  return with_combo_menu(core, [&](const combos::ComboMenu& menu, const combos::SellContext& context) {
    return combos::combo_detail(menu, combo_id, context, locale);
  });
}

std::optional<combos::ComboDraft> combo_new_draft(Core& core, std::string combo_id) {
  // The sell context is loaded by the helper all the same but not used: a new draft comes from the
  // menu and the id, whereas the one-tap draft also takes the context and locale.
  return with_combo_menu(core, [&](const combos::ComboMenu& menu, const combos::SellContext&) {
    return combos::combo_new_draft(menu, combo_id);
  });
}

std::optional<combos::ComboDraft> combo_one_tap_draft(Core& core, std::string combo_id) {
  std::string locale = core.current_locale();
  return with_combo_menu(core, [&](const combos::ComboMenu& menu, const combos::SellContext& context) {
    return combos::combo_one_tap_draft(menu, combo_id, context, locale);
  });
}

// The quote prices the picks alone; the cart context is not read.
Result<combos::ComboQuoteView> combo_quote(Core& core, std::optional<std::string>, std::string combo_id,
                                           std::vector<combos::ComboPickInput> picks, std::int64_t qty) {
  // The menu is loaded directly because with_combo_menu_or_fail would also load a sell context,
  // which the quote does not take.
  auto menu = load_menu_items(core);
  if (!menu) return fail(menu.error());
  const menu::SharedMenu& shared = **menu;
  return combos::combo_quote(combos::ComboMenu{shared, shared.combos, shared.meal_refs}, combo_id, picks, qty,
                             core.current_locale());
}

Result<std::vector<recipe::ComputedRecipeLineView>> compute_recipe(Core& core, std::string item_id,
                                                                   std::optional<std::string> size_label,
                                                                   std::vector<rules::AddonSelection> addons,
                                                                   std::vector<std::string> optional_field_ids) {
  auto menu = load_menu_items(core);
  if (!menu) return fail(menu.error());
  // The first star opens the Result and the second the pointer inside it, so the error check above
  // must come before this line.
  return recipe::recipe_for_selection(**menu, item_id, size_label, addons, optional_field_ids);
}

Result<combos::ComboDraft> item_meal_draft(Core& core, std::string item_id, std::optional<std::string> size_label,
                                           std::vector<rules::AddonSelection> addons,
                                           std::vector<std::string> optional_field_ids, std::int64_t qty,
                                           std::optional<std::string> note) {
  std::string locale = core.current_locale();
  // The moves leave size_label, addons and optional_field_ids unusable below; later code must read
  // them from pick. The fields are filled by position.
  combos::ItemSelectionPick pick{std::move(size_label), std::move(addons), std::move(optional_field_ids), std::nullopt};
  return with_combo_menu_or_fail(core, [&](const combos::ComboMenu& menu, const combos::SellContext& context) {
    return combos::meal_draft_for_selection(menu, item_id, pick, qty, note, std::nullopt, context, locale);
  });
}

std::optional<ledger_ops::LastItemConfig> last_item_config(Core& core, std::string item_id) {
  return ledger_ops::last_item_config(core.store(), core.menu(), menu_sources(core), item_id, core.current_locale());
}

// The velto:: prefix is needed: this function has the same name and parameter, so the bare name
// would find it instead of plainly naming the wiring function.
Result<std::vector<menu::AddonItemView>> list_addon_items(Core& core) { return velto::list_addon_items(core); }

Result<std::vector<menu::CategoryView>> list_categories(Core& core) { return velto::list_categories(core); }

Result<std::vector<menu::DiscountView>> list_discounts(Core& core) { return velto::list_discounts(core); }

Result<std::vector<recipe::ItemAddonView>> list_item_addons(Core& core, std::string item_id) {
  return velto::list_item_addons(core, item_id);
}

Result<std::vector<recipe::ModifierGroupView>> list_item_modifier_groups(Core& core, std::string item_id) {
  auto menu = load_menu_items(core);
  if (!menu) return fail(menu.error());
  return recipe::list_item_modifier_groups(**menu, item_id);
}

Result<std::vector<menu::MenuItemView>> list_menu_items(Core& core) { return velto::list_menu_items(core); }

// More than a plain query: when the menu is missing, asking also starts its build, so a false
// answer can turn true later without another request.
bool menu_ready(Core& core) { return menu_for_sync(core) != nullptr; }

std::optional<combos::MealOffer> meal_offer(Core& core, std::string item_id) {
  std::string locale = core.current_locale();
  return with_combo_menu(core, [&](const combos::ComboMenu& menu, const combos::SellContext& context) {
    // The nullopt stands where a selection would go: this offer is for the item with nothing
    // chosen yet, while meal_offer_for passes the chosen size, add-ons and optional fields.
    return combos::meal_offer_for_selection(menu, item_id, std::nullopt, context, locale);
  });
}

std::optional<combos::MealOffer> meal_offer_for(Core& core, std::string item_id, std::optional<std::string> size_label,
                                                std::vector<rules::AddonSelection> addons,
                                                std::vector<std::string> optional_field_ids) {
  std::string locale = core.current_locale();
  combos::ItemSelectionPick pick{std::move(size_label), std::move(addons), std::move(optional_field_ids), std::nullopt};
  return with_combo_menu(core, [&](const combos::ComboMenu& menu, const combos::SellContext& context) {
    return combos::meal_offer_for(menu, item_id, pick, context, locale);
  });
}

Result<cart::LinePreviewView> preview_configured_line(Core& core, std::string item_id,
                                                      std::optional<std::string> size_label,
                                                      std::vector<rules::AddonSelection> addons,
                                                      std::vector<std::string> optional_field_ids, std::int64_t qty) {
  auto menu = load_menu_items(core);
  if (!menu) return fail(menu.error());
  return cart::build_line_preview(**menu, item_id, size_label, addons, optional_field_ids, qty);
}

// The flag is fixed at false, so callers of the bridge cannot pick the other mode.
Result<void> refresh_catalog(Core& core) { return velto::refresh_catalog(core, false); }

// Broken group rules come back as a successful list, not as an error; a failure here can mean that
// the menu could not be read. Callers must check both. Size and quantity play no part in the
// check.
Result<std::vector<cart::GroupViolationView>> validate_item_selections(Core& core, std::string item_id,
                                                                       std::vector<rules::AddonSelection> addons,
                                                                       std::vector<std::string> optional_field_ids) {
  auto menu = load_menu_items(core);
  if (!menu) return fail(menu.error());
  return cart::item_selection_violations(**menu, item_id, addons, optional_field_ids);
}

}  // namespace velto::bridge::api
