// Discount presets: the organisation's named discounts (kv "catalog:discounts", a JSON array of
// api::Discount, api/models/discounts.h) that a teller picks for a bill, and the list the UI
// shows of them.
//
// The list is strict: one preset that does not read (a missing key, `name_translations`
// included; a key twice; a fraction in `value`; an id that is no UUID; a time that is no
// RFC 3339 text) makes the whole entry unreadable, for every reader. Inactive presets stay in the
// list; nothing is sorted.
//
// The number a preset applies (effective_discount_value):
//   `value_rate` present      -> value_rate, unchanged
//   `dtype` is "percentage"   -> value / 100 (1500 -> 15.0: hundredths of a per cent)
//   otherwise                 -> value (for "fixed", minor units); "Percentage" is no percentage
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "api/models/discounts.h"
#include "base/error.h"
#include "base/json/error.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

// One preset as the UI lists it.
struct DiscountView {
  std::string id;    // lower-case hyphenated
  std::string name;  // in the display language
  std::string dtype;
  double value = 0;  // effective_discount_value
  bool is_active = false;

  bool operator==(const DiscountView&) const = default;
};

// The entry's text: blanks, one JSON array of presets, blanks. Pure.
json::JsonResult<std::vector<api::Discount>> parse_catalog_discounts(std::string_view text);

double effective_discount_value(const api::Discount& preset);

// The stored presets as records, in stored order; a missing entry, a failed read or an unreadable
// text is no preset (for the bill discount's resolution, which never fails).
std::vector<api::Discount> cached_discount_presets(store::Store& store);

// The stored presets as views for `locale`, in stored order. No entry: an empty list; a failed
// read: the store's error; an unreadable entry: internal "json: " + the reader's message.
Result<std::vector<DiscountView>> list_discounts_core(store::Store& store, std::string_view locale);

}  // namespace velto::menu
