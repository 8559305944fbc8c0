// The menu's names of its items, for naming what was sold in the reader's language: a sale's lines
// and the sales metrics keep the names they were sold under (often in one language only), while the
// menu names each item in every language it has.
//
// menu_item_names reads the cached item list (kv "catalog:menu_items") leniently: an unreadable
// list gives none, an unreadable item is left out. Keyed by the item's id, lower-case hyphenated;
// each value the item's `name_translations` as cached.
//
// name_in: the name of an item sold as `sold` with the translations `own` (its own record's), in
// `locale`: its own name in that language (the whole locale, else its language up to "-" or "_")
// when it has one; else, when the menu holds the item, rules::pick_translation of the menu's
// names with `sold` as the fallback; else rules::pick_translation of its own. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/json/value.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

using ItemNames = std::unordered_map<std::string, json::Value>;

ItemNames menu_item_names(store::Store& store);

std::string name_in(const ItemNames& menu, std::optional<std::string_view> menu_item_id, const json::Value& own,
                    std::string_view sold, std::string_view locale);

// The text for exactly `locale` (or its language) in a translations object; none otherwise (no
// fallback to English or to any other name).
std::optional<std::string> translation_in(const json::Value& translations, std::string_view locale);

}  // namespace velto::menu
