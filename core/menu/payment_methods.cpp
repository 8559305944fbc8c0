#include "core/menu/payment_methods.h"

#include <algorithm>

#include "base/json/error.h"
#include "base/json/reader.h"
#include "core/store/store.h"
#include "core/text/locale.h"
#include "rules/text.h"

namespace velto::menu {

namespace {

// A member that is a non-empty JSON string.
const std::string* non_empty_text(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  if (v == nullptr) return nullptr;
  const std::string* s = v->as_string();
  return s != nullptr && !s->empty() ? s : nullptr;
}

bool bool_or(const json::Value& object, std::string_view key, bool fallback) {
  const json::Value* v = object.find(key);
  if (v == nullptr) return fallback;
  return v->as_bool().value_or(fallback);
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

bool contains(const std::optional<std::vector<std::string>>& list, const std::string& id) {
  return !list || std::find(list->begin(), list->end(), id) != list->end();
}

std::string derived_label(std::string_view code) {
  std::string out(code);
  std::replace(out.begin(), out.end(), '-', ' ');
  std::replace(out.begin(), out.end(), '_', ' ');
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

}  // namespace

std::vector<CachedPaymentMethod> read_payment_method_entries(std::span<const json::Value> elements) {
  std::vector<CachedPaymentMethod> out;
  for (const json::Value& e : elements) {
    const std::string* id = non_empty_text(e, "id");
    if (id == nullptr) continue;
    const std::string* name = non_empty_text(e, "name");
    if (name == nullptr) continue;
    CachedPaymentMethod m{.id = *id, .name = *name};
    if (const std::string* created = non_empty_text(e, "created_at")) m.created_at = *created;
    m.is_cash = bool_or(e, "is_cash", false);
    m.is_active = bool_or(e, "is_active", true);
    if (const json::Value* labels = e.find("label_translations"); labels != nullptr && !labels->is_null()) {
      m.label_translations = *labels;
    }
    out.push_back(std::move(m));
  }
  return out;
}

std::vector<CachedPaymentMethod> cached_payment_methods(store::Store& store) {
  return load_payment_methods_catalog(store).value_or(std::vector<CachedPaymentMethod>{});
}

Result<std::vector<CachedPaymentMethod>> load_payment_methods_catalog(store::Store& store) {
  auto text = store.kv_get("catalog:payment_methods");
  if (!text) return fail(std::move(text.error()));
  if (!*text) return std::vector<CachedPaymentMethod>{};
  auto elements = json::parse_json_value_list(**text);
  if (!elements) return fail(json::to_velto_error(elements.error()));
  return read_payment_method_entries(*elements);
}

std::vector<std::string> available_payment_methods(std::span<const std::string> candidates,
                                                   const std::optional<std::vector<std::string>>& branch,
                                                   const std::optional<std::vector<std::string>>& user,
                                                   const std::optional<std::vector<std::string>>& device) {
  std::vector<std::string> out;
  for (const auto& id : candidates) {
    if (contains(branch, id) && contains(user, id) && contains(device, id)) out.push_back(id);
  }
  return out;
}

std::string lookup_payment_method_label(std::span<const CachedPaymentMethod> methods, std::string_view code,
                                        std::string_view locale) {
  const std::string_view wanted = rules::trim_white_space(code);
  for (const auto& m : methods) {
    if (!ascii_iequals(m.name, wanted)) continue;
    if (m.label_translations) {
      for (std::string_view tag : {locale, text::language_part(locale), std::string_view("en")}) {
        const json::Value* text = m.label_translations->find(tag);
        if (text != nullptr && text->as_string() != nullptr && !text->as_string()->empty()) return *text->as_string();
      }
    }
    break;
  }
  return derived_label(wanted);
}

PaymentLabelResolver payment_label_resolver(std::weak_ptr<store::Store> store,
                                            std::function<std::string()> current_locale) {
  return [weak = std::move(store), current_locale = std::move(current_locale)](std::string_view code) {
    auto s = weak.lock();
    if (!s) return lookup_payment_method_label({}, code, "en");
    return lookup_payment_method_label(cached_payment_methods(*s), code, current_locale());
  };
}

bool method_is_cash(std::span<const CachedPaymentMethod> methods, std::string_view code) {
  for (const CachedPaymentMethod& m : methods) {
    if (m.name == code) return m.is_cash;
  }
  return code == "cash";
}

}  // namespace velto::menu
