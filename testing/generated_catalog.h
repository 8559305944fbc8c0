// A generated menu catalog for benchmarks and tests: the texts of every "catalog:*" kv entry for a
// menu of a chosen size (by default 2,000 items, 300 modifier groups over the first items, 100
// combos), in the forms the cloud service sends and the core caches.
//
// Deterministic: the same shape gives the same texts. Ids are UUID texts made from a kind and an
// index (item_id(7) is the eighth plain item's id). Every plain item has three sizes, an add-on
// slot, an optional field, recipe lines for its sizes, two preparation steps, names in "ar" and
// "fr", a pricing view and, for every tenth item, a meal reference to a combo. Every combo has
// three slots of four choices each (plain items, one with a size surcharge), sold on every
// channel, without windows; the first combo's first slot may offer more (`first_slot_choices`). Add-ons come in three types with ingredient lines and pricing views.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace velto::testing {

struct CatalogShape {
  std::size_t items = 2000;            // plain items
  std::size_t modifier_groups = 300;   // in the unified document, groups_per_item per item from first_grouped_item on
  std::size_t combos = 100;            // combo rows after the plain items
  std::size_t categories = 20;
  std::size_t addons = 60;
  std::size_t deals = 10;
  std::size_t discounts = 10;
  std::size_t first_slot_choices = 4;  // the first combo's first slot offers this many items
  std::size_t groups_per_item = 2;     // modifier groups of each grouped item: one-choice, then several
  std::size_t options_per_group = 4;
  std::size_t first_grouped_item = 0;  // the modifier groups go to the items from this one on
  bool options_are_addons = false;     // the groups' options are the add-ons (option n is add-on n)
};

struct GeneratedCatalog {
  std::string menu_items;  // plain items, then combos
  std::string categories;
  std::string addons;
  std::string unified;
  std::string deals;
  std::string discounts;
  std::string payment_methods;

  // (kv key, text) of every entry, for Store::kv_set_batch.
  std::vector<std::pair<std::string, std::string>> entries() const;
};

GeneratedCatalog generate_catalog(const CatalogShape& shape = {});

// A small menu of `items` plain items in `categories` categories: no option groups, combos, add-ons,
// deals or discounts.
inline CatalogShape plain_menu(std::size_t items, std::size_t categories = 1) {
  return CatalogShape{.items = items, .modifier_groups = 0, .combos = 0, .categories = categories, .addons = 0,
                      .deals = 0, .discounts = 0};
}

// The ids the generator gives; `n` counts from 0 within each kind.
std::string item_id(std::size_t n);
std::string combo_id(std::size_t n);
std::string addon_id(std::size_t n);
std::string category_id(std::size_t n);

}  // namespace velto::testing
