/*
 * Builds two id-keyed pricing maps from the cached item and add-on lists, in one pass over each.
 */
#include "core/menu/catalog_pricing.h"

#include "core/menu/catalog_keys.h"
#include "core/menu/catalog_list.h"

namespace velto::menu {

namespace {

// An entry that is not an object counts as not deleted here and goes on to the pricing reader. A
// `deleted_at` of false still marks deletion, since the test is for null alone.
bool marked_deleted(const json::Value& entry) {
  const json::Value* deleted_at = entry.is_object() ? entry.find("deleted_at") : nullptr;
  return deleted_at != nullptr && !deleted_at->is_null();
}

}  // namespace

CatalogPricing catalog_pricing_from(std::span<const json::Value> item_elements,
                                    std::span<const json::Value> addon_elements) {
  CatalogPricing out;
  out.item_pricing.reserve(item_elements.size());
  for (const json::Value& entry : item_elements) {
    if (marked_deleted(entry)) continue;
    // A plain insert would keep the first entry of a repeated id; this call makes the last one
    // win.
    if (auto view = rules::read_item_pricing(entry)) out.item_pricing.insert_or_assign(view->id, std::move(*view));
  }
  out.option_pricing.reserve(addon_elements.size());
  for (const json::Value& entry : addon_elements) {
    if (auto view = rules::read_catalog_pricing(entry)) out.option_pricing.insert_or_assign(view->id, std::move(*view));
  }
  return out;
}

CatalogPricing load_catalog_pricing(store::Store& store) {
  return catalog_pricing_from(read_kv_json_list(store, catalog_key::menu_items),
                              read_kv_json_list(store, catalog_key::addons));
}

}  // namespace velto::menu
