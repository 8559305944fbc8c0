/*
 * Reads cached payment methods one element at a time, dropping those that fail, and answers from
 * such a list whether a code means cash.
 */
#include "core/menu/cached_payment_method.h"

namespace velto::menu {

std::optional<CachedPaymentMethod> read_payment_method(const json::Value& element) {
  auto method = json::from_value<CachedPaymentMethod>(element);
  if (!method) return std::nullopt;
  // The array form has no member to look up, so `created_at` stays none there.
  if (element.is_object()) {
    if (const json::Value* created = element.find("created_at")) {
      if (const std::string* text = created->as_string(); text != nullptr && !text->empty()) {
        method->created_at = *text;
      }
    }
  }
  return std::move(*method);
}

std::vector<CachedPaymentMethod> parse_catalog_payment_methods(std::span<const json::Value> elements) {
  std::vector<CachedPaymentMethod> out;
  out.reserve(elements.size());
  for (const json::Value& e : elements) {
    if (auto m = read_payment_method(e)) out.push_back(std::move(*m));
  }
  return out;
}

bool method_is_cash(std::span<const CachedPaymentMethod> methods, std::string_view code) {
  for (const CachedPaymentMethod& m : methods) {
    // The first match decides even when its flag is false: a method named "cash" with `is_cash`
    // false gives false, not the fallback below.
    if (m.name == code) return m.is_cash;
  }
  return code == "cash";
}

}  // namespace velto::menu

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::menu {
// `created_at` stays outside the seven, so a bad value there cannot fail the element.
static_assert(json::field_count<CachedPaymentMethod>() == 7);
}  // namespace velto::menu
