/*
 * Both pricing readers share one template and differ only in the view type they parse, while the
 * translation lookup tries three keys in turn; nothing is kept between calls.
 */
#include "rules/catalog.h"

namespace velto::rules {

namespace {

template <class View>
std::optional<View> read_pricing(const json::Value& entry) {
  const json::Value* pricing = entry.find("pricing");
  if (pricing == nullptr) return std::nullopt;
  auto view = json::from_value<View>(*pricing);
  if (!view) return std::nullopt;  // an unreadable view leaves the entry without one, by design
  return std::move(*view);
}

// The pointer returned points into `translations`, so it must not outlive that object.
const std::string* non_empty_text(const json::Value& translations, std::string_view key) {
  const json::Value* v = translations.find(key);
  if (v == nullptr) return nullptr;
  const std::string* s = v->as_string();
  return s != nullptr && !s->empty() ? s : nullptr;
}

}  // namespace

std::optional<ItemView> read_item_pricing(const json::Value& entry) { return read_pricing<ItemView>(entry); }

std::optional<OptionView> read_catalog_pricing(const json::Value& entry) { return read_pricing<OptionView>(entry); }

std::string pick_translation(const json::Value& translations, std::string_view fallback, std::string_view locale) {
  // "ar-EG" gives "ar"; without a separator `find_first_of` returns npos and the language equals
  // the locale, so the same key is merely tried twice.
  const std::string_view language = locale.substr(0, locale.find_first_of("_-"));
  for (std::string_view key : {locale, language, std::string_view("en")}) {
    if (const std::string* s = non_empty_text(translations, key)) return *s;
  }
  return std::string(fallback);
}

}  // namespace velto::rules
