// The pricing maps of the shared menu: every menu item's and add-on's pricing view (the member
// "pricing" of its cached entry, read by rules::read_item_pricing / read_catalog_pricing) under
// the view's own id.
//
// Items: an entry that is an object whose `deleted_at` is not null is passed over, and so is an
// entry without a readable "pricing" (no report). Add-ons have no deletion mark. A later entry of
// an id replaces an earlier one. Never fails: load_catalog_pricing reads both entries leniently
// (read_kv_json_list), so a missing or unreadable entry gives an empty map.
#pragma once

#include <span>
#include <string>
#include <unordered_map>

#include "base/json/value.h"
#include "rules/catalog.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

struct CatalogPricing {
  std::unordered_map<std::string, rules::ItemView> item_pricing;
  std::unordered_map<std::string, rules::OptionView> option_pricing;
};

// From the parsed elements of "catalog:menu_items" and "catalog:addons".
CatalogPricing catalog_pricing_from(std::span<const json::Value> item_elements,
                                    std::span<const json::Value> addon_elements);
CatalogPricing load_catalog_pricing(store::Store& store);

}  // namespace velto::menu
