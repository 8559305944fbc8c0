// CachedPaymentMethod: one payment method of the organisation as the terminal caches it (kv
// "catalog:payment_methods", a JSON array), and the one cash test of payment method codes.
//
// read_payment_method_entries reads the cached elements leniently, one record per usable element
// in array order: an element needs a non-empty text "id" and "name" (anything else, including an
// element that is not an object, is skipped); "is_cash" counts only as a JSON boolean (else
// false), "is_active" likewise (else true), "created_at" only as non-empty text, and
// "label_translations" is kept when present and not null. Other keys are ignored. Pure.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace velto::menu {

struct CachedPaymentMethod {
  std::string id;
  std::string name;
  std::optional<std::string> created_at;
  bool is_cash = false;
  bool is_active = true;
  std::optional<json::Value> label_translations;

  bool operator==(const CachedPaymentMethod&) const = default;
};

// The cash flag of the first method whose name equals `code` byte for byte (inactive ones too);
// with no such method, whether `code` is exactly "cash".
bool method_is_cash(std::span<const CachedPaymentMethod> methods, std::string_view code);

std::vector<CachedPaymentMethod> read_payment_method_entries(std::span<const json::Value> elements);

}  // namespace velto::menu
