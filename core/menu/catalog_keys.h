// The key-value entries of the cached catalog: each holds the JSON text of one list (the unified
// document: one object). One home, so that every reader and writer spells a key once.
#pragma once

#include <string_view>

namespace velto::menu::catalog_key {

inline constexpr std::string_view menu_items = "catalog:menu_items";  // items and combos, the server's text
inline constexpr std::string_view categories = "catalog:categories";
inline constexpr std::string_view addons = "catalog:addons";
inline constexpr std::string_view deals = "catalog:deals";
inline constexpr std::string_view unified = "catalog:unified";  // the unified document (an object)
inline constexpr std::string_view discounts = "catalog:discounts";
inline constexpr std::string_view payment_methods = "catalog:payment_methods";

}  // namespace velto::menu::catalog_key
namespace velto::menu::key {

inline constexpr std::string_view menu_items = "catalog:menu_items";
inline constexpr std::string_view categories = "catalog:categories";
inline constexpr std::string_view addons = "catalog:addons";
inline constexpr std::string_view deals = "catalog:deals";
inline constexpr std::string_view unified = "catalog:unified";
inline constexpr std::string_view discounts = "catalog:discounts";
inline constexpr std::string_view payment_methods = "catalog:payment_methods";

}  // namespace velto::menu::key
