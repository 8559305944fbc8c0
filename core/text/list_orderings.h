// The orders of the lists the core hands to the UI or stores for it. Every sort is stable: elements
// whose keys are equal keep the order the list was built in. Keys are computed once per element,
// never per comparison.
//
// | list                                   | key                                            | order                                  |
// |----------------------------------------|------------------------------------------------|----------------------------------------|
// | floor sections (`ordering`, `name`)    | ordering, then the name's bytes (not folded)   | ascending                              |
// | waste items, waste ingredients (`name`)| the folded name (folded_key, unicode.h)        | ascending                              |
// | refunds of a till (`issued_at`)        | the instant (StampKey)                         | newest first; unreadable times last    |
// | refunds of one order (`issued_at`)     | the instant (StampKey)                         | oldest first; unreadable times first   |
// | pulled "floor_table" rows (JSON)       | folded `label` when text, else ""              | ascending                              |
// | add-on type groups of an item          | rank: "milk_type" 0, "coffee_type" 1, other 2, | ascending; equal ranks by the text's   |
// |                                        | "extra" 3                                      | bytes                                  |
//
// Folded keys compare as UTF-8 bytes (a prefix first), so "apple", "avocado", "Banana" come out in
// that order, while names compared unfolded put capitals first ("Bar", "bar"). Pure; nothing fails.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "base/time/stamp_key.h"
#include "core/text/unicode.h"

namespace velto::text {

// Reorders `items` stably by `keys` (one per element, in the same order) under `before`.
template <class T, class K, class Before>
void stable_sort_by_keys(std::vector<T>& items, std::vector<K> keys, Before before) {
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return before(keys[a], keys[b]); });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (std::size_t i : order) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

// Floor sections: by `ordering`, then `name` byte for byte.
template <class Section>
void sort_floor_sections(std::vector<Section>& sections) {
  std::stable_sort(sections.begin(), sections.end(), [](const Section& a, const Section& b) {
    if (a.ordering != b.ordering) return a.ordering < b.ordering;
    return std::string_view(a.name) < std::string_view(b.name);
  });
}

// Waste items and waste ingredients: by the folded `name`.
template <class Named>
void sort_by_folded_name(std::vector<Named>& items) {
  std::vector<std::string> keys;
  keys.reserve(items.size());
  for (const Named& item : items) keys.push_back(folded_key(item.name));
  stable_sort_by_keys(items, std::move(keys), std::less<>());
}

template <class Refund>
std::vector<StampKey> issued_keys(const std::vector<Refund>& refunds) {
  std::vector<StampKey> keys;
  keys.reserve(refunds.size());
  for (const Refund& r : refunds) keys.push_back(StampKey::of(r.issued_at));
  return keys;
}

// Refunds of a till: newest `issued_at` first, those that do not read last.
template <class Refund>
void sort_newest_first(std::vector<Refund>& refunds) {
  stable_sort_by_keys(refunds, issued_keys(refunds), std::greater<>());
}

// Refunds of one order: oldest `issued_at` first, those that do not read first.
template <class Refund>
void sort_oldest_first(std::vector<Refund>& refunds) {
  stable_sort_by_keys(refunds, issued_keys(refunds), std::less<>());
}

// Pulled "floor_table" rows, before they are stored: by the folded "label" (a row without a text
// label counts as "").
void sort_floor_table_rows(std::vector<json::Value>& rows);

// The rank of an add-on type among an item's groups.
int addon_type_rank(std::string_view type);
// The distinct add-on types of an item: by rank, then bytes.
void sort_addon_types(std::vector<std::string>& types);

}  // namespace velto::text
