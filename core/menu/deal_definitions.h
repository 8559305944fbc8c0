// The deal rules of the catalog (kv "catalog:deals", a JSON array that only pulled rows write),
// read into the shared rules' `rules::DealView` with each name in the display language.
//
// An element is read by DealView's field table (rules/deal.h): `id`, `kind` and `qty` required;
// `name` "" when absent; `price`, `get_qty`, `get_percent`, `max_per_order` none when absent or
// null; `sort` 0, `is_active` true, `pool`, `reward_pool`, `windows` empty when absent; null
// anywhere else, a wrong JSON kind, an integer with a fraction or exponent or past 64 bits, or
// one bad pool entry or window skips the element. An object whose `deleted_at` holds anything
// but null is skipped too. `name_translations` only chooses the name (rules::pick_translation).
// Nothing is filtered by activity, kind or window, nor sorted: that is the deal rules' business.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "rules/deal.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

// One stored element as a deal, or none when it is skipped. Pure.
std::optional<rules::DealView> read_deal_view(const json::Value& element, std::string_view locale);

// The deals of a stored list's text in stored order; text that is not a JSON array gives none.
std::vector<rules::DealView> read_deal_definitions(std::string_view text, std::string_view locale);

// The stored deals in stored order. Never fails: a failed read, no entry and text that is not a
// JSON array all give the empty list (the terminal then sells without deals).
std::vector<rules::DealView> load_deal_definitions(store::Store& store, std::string_view locale);

}  // namespace velto::menu
