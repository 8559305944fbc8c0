/*
 * Collects the menu's translations into a map by item id, then answers naming questions from it.
 * Only menu_item_names touches the store; name_in and translation_in work on their arguments
 * alone, so one loaded map can serve a whole list of sales.
 */
#include "core/menu/item_names.h"

#include <algorithm>
#include <cctype>

#include "core/menu/catalog_keys.h"
#include "core/menu/catalog_list.h"
#include "core/menu/full_item.h"
#include "rules/catalog.h"

namespace velto::menu {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for a negative char, so each byte goes in as unsigned char.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::optional<std::string> non_empty_text(const json::Value& translations, std::string_view key) {
  const json::Value* v = translations.find(key);
  if (v == nullptr || !v->as_string() || v->as_string()->empty()) return std::nullopt;
  return *v->as_string();
}

}  // namespace

ItemNames menu_item_names(store::Store& store) {
  ItemNames names;
  for (const json::Value& element : read_kv_json_list(store, key::menu_items)) {
    auto item = read_full_item(element);
    if (!item) continue;
    // `deleted_at` is not looked at, so a deleted item can still name its old sales. When an id
    // repeats, try_emplace keeps the first.
    names.try_emplace(item->id.to_string(), std::move(item->name_translations));
  }
  return names;
}

std::optional<std::string> translation_in(const json::Value& translations, std::string_view locale) {
  if (!translations.is_object() || locale.empty()) return std::nullopt;
  if (auto whole = non_empty_text(translations, locale)) return whole;
  // "ar_EG" has no entry of its own here, so it is cut at 2 and "ar" is tried.
  const std::size_t cut = locale.find_first_of("-_");
  if (cut == std::string_view::npos) return std::nullopt;
  return non_empty_text(translations, locale.substr(0, cut));
}

std::string name_in(const ItemNames& menu, std::optional<std::string_view> menu_item_id, const json::Value& own,
                    std::string_view sold, std::string_view locale) {
  if (auto mine = translation_in(own, locale)) return *mine;
  if (menu_item_id) {
    // The map's keys are lower-case, so an id in capitals would miss without this. Only case is
    // folded, not braces or missing hyphens.
    if (const auto found = menu.find(lower(*menu_item_id)); found != menu.end()) {
      return rules::pick_translation(found->second, sold, locale);
    }
  }
  return rules::pick_translation(own, sold, locale);
}

}  // namespace velto::menu
