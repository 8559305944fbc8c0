// The items of an order's lines with what each is worth: one row per plain line, one per pick of
// a combo line. An open ticket values its items with it.
//
// Lines are JSON values in the stored order's form. A number is read only when it is a JSON
// integer within the signed 64-bit range; anything else takes the stated default.
//   combo line ("/combo/picks" an array): per pick, quantity = pick quantity (default 1, at least
//     1) times combo quantity (the line's `quantity`, default 1, at least 1); amount = combo
//     quantity times (`share` + pick quantity times `surcharge`, both default 0), never below 0.
//   plain line: quantity = `quantity` (default 0); unit price = `unit_price`, else the menu's base
//     price; amount = unit price times quantity less the deal cut (`rules::capped_units_value` of
//     the deal units of this line, counted by the applied deal lines' `item_index`), never below 0.
// Products are computed wide and held at the signed 64-bit limits, never wrapped.
//
// Names and base prices come from the cached "catalog:menu_items" entry, read once per
// `MenuNamePrices` on its first use. A line or pick without a known menu item makes the whole
// answer none; a store failure is returned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "core/store/store.h"

namespace velto::combos {

struct ValuedRow {
  std::string name;
  std::string menu_item_id;
  std::int64_t quantity = 0;
  std::int64_t amount_minor = 0;  // never below 0

  bool operator==(const ValuedRow&) const = default;
};

struct NamePrice {
  std::string name;
  std::int64_t base_price_minor = 0;

  bool operator==(const NamePrice&) const = default;
};

// The look-up context: the cached menu items' names and base prices, read on first use and kept.
// An entry that is not a JSON array reads as no items; an element counts when its `id` and
// `name` are non-empty texts (price: `base_price` when a 64-bit integer, else 0). Not thread-safe.
// Made with a locale, the name is the element's `name_translations` entry for it
// (rules::pick_translation), `name` standing in; made without, `name` as stored.
class MenuNamePrices {
 public:
  MenuNamePrices() = default;
  explicit MenuNamePrices(std::string locale) : locale_(std::move(locale)) {}

  // The item's name and base price, none when the menu has no such item; a store failure
  // ("db: ...") is returned and the next call reads again.
  Result<std::optional<NamePrice>> find(store::Store& store, std::string_view menu_item_id);

 private:
  std::optional<std::string> locale_;
  std::optional<std::unordered_map<std::string, NamePrice>> items_;
};

// The valued rows of `lines` in order; `deal_lines` is the order's applied deal lines (objects
// with `item_index` and `units`), when it has any.
Result<std::optional<std::vector<ValuedRow>>> expand_order_line_picks(const json::Array& lines,
                                                                      const json::Array* deal_lines,
                                                                      MenuNamePrices& names, store::Store& store);

}  // namespace velto::combos
