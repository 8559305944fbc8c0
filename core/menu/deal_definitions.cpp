/*
 * Reads the stored deal list in three layers: load_deal_definitions fetches the text,
 * read_deal_definitions parses it, and read_deal_view turns one element into a deal or nothing.
 * Failures only shorten or empty the list, so a caller cannot tell a failed read from a catalog
 * without deals.
 */
#include "core/menu/deal_definitions.h"

#include "base/json/json.h"
#include "core/menu/catalog_keys.h"
#include "core/store/store.h"
#include "rules/catalog.h"

namespace velto::menu {

std::optional<rules::DealView> read_deal_view(const json::Value& element, std::string_view locale) {
  // Gives the pointer below something to point at when the element carries no translations.
  static const json::Value no_translations;
  const json::Value* translations = &no_translations;
  // Both keys are looked up on the raw element, and only an object has keys.
  if (element.is_object()) {
    if (const json::Value* deleted = element.find("deleted_at"); deleted != nullptr && !deleted->is_null()) {
      return std::nullopt;
    }
    if (const json::Value* t = element.find("name_translations")) translations = t;
  }
  auto deal = json::from_value<rules::DealView>(element);
  if (!deal) return std::nullopt;
  deal->name = rules::pick_translation(*translations, deal->name, locale);
  return std::move(*deal);
}

std::vector<rules::DealView> read_deal_definitions(std::string_view text, std::string_view locale) {
  std::vector<rules::DealView> out;
  auto elements = json::parse_json_value_list(text);
  if (!elements) return out;
  out.reserve(elements->size());
  for (const json::Value& e : *elements) {
    if (auto deal = read_deal_view(e, locale)) out.push_back(std::move(*deal));
  }
  return out;
}

std::vector<rules::DealView> load_deal_definitions(store::Store& store, std::string_view locale) {
  auto text = store.kv_get(key::deals);
  if (!text || !*text) return {};
  return read_deal_definitions(**text, locale);
}

}  // namespace velto::menu
