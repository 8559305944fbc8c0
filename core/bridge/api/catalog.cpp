// Bodies of the catalog and cart calls.
#include "core/bridge/gen/api.h"
#include "core/cart/cart_discount.h"
#include "core/cart/cart_totals.h"
#include "core/cart/discount_acts.h"
#include "core/cart/kitchen_notes.h"
#include "core/core.h"
#include "core/menu/category_style.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/catalog_wiring.h"
#include "core/wiring/menu_wiring.h"

namespace velto::bridge::api {

Result<std::int64_t> cart_bill_so_far_minor(Core& core, std::optional<std::string> table_id, std::int64_t so_far_minor) {
  return cart::cart_bill_so_far_minor(cart_env(core), table_id.value_or(""), so_far_minor);
}

Result<void> cart_clear_all_kitchen_notes(Core& core, std::optional<std::string> table_id) {
  return cart::cart_clear_all_kitchen_notes(cart_env(core), table_id.value_or(""));
}

Result<void> cart_clear_discount(Core& core, std::optional<std::string> table_id) {
  return cart::cart_clear_discount(cart_env(core), table_id.value_or(""));
}

Result<cart::CartDiscountView> cart_discount(Core& core, std::optional<std::string> table_id) {
  return cart::cart_discount(cart_env(core), table_id.value_or(""));
}

Result<std::optional<std::string>> cart_discount_id(Core& core, std::optional<std::string> table_id) {
  return cart::cart_discount_id(cart_env(core), table_id.value_or(""));
}

Result<std::optional<std::string>> cart_kitchen_note(Core& core, std::optional<std::string> table_id) {
  return cart::cart_kitchen_note(cart_env(core), table_id.value_or(""));
}

Result<void> cart_set_discount(Core& core, std::optional<std::string> table_id, std::string discount_id) {
  return cart::cart_set_discount(cart_env(core), table_id.value_or(""), discount_id);
}

Result<cart::CartTotals> cart_totals(Core& core, std::optional<std::string> table_id) {
  return cart::session_cart_totals(cart_env(core), table_id.value_or(""));
}

menu::CatStyleView category_style(Core&, std::string name, bool dark) { return menu::category_style(name, dark); }

Result<std::vector<menu::AddonItemView>> list_addon_items(Core& core) { return velto::list_addon_items(core); }

Result<std::vector<menu::CategoryView>> list_categories(Core& core) { return velto::list_categories(core); }

Result<std::vector<menu::DiscountView>> list_discounts(Core& core) { return velto::list_discounts(core); }

Result<std::vector<menu::MenuItemView>> list_menu_items(Core& core) { return velto::list_menu_items(core); }

Result<void> refresh_catalog(Core& core) { return velto::refresh_catalog(core, false); }

}  // namespace velto::bridge::api
