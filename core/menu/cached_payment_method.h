// CachedPaymentMethod: one payment method of the organisation as the terminal caches it (kv
// "catalog:payment_methods", a JSON array), the lenient reader of that list, and the one cash
// test of payment method codes. One record for the menu, the ledger and the till.
//
// An element is an object or an array of the first seven fields in this order (2 to 7 values):
//
//   key                 held                    absent     null
//   id                  UUID (any text form)    skipped    skipped
//   name                text                    skipped    skipped
//   is_cash             bool                    false      skipped
//   is_active           bool                    true       skipped
//   icon                text                    ""         skipped
//   color               text                    ""         skipped
//   label_translations  any JSON value          none       none
//
// Keys match exactly; other keys are ignored, except that an object's "created_at", when it is a
// non-empty text, is kept as written (the till sorts cash methods by it; anything else there
// leaves it none). A wrong JSON kind (0 or 1 for a boolean, a number for a text), a text that is
// not a UUID, an array of 1 or of 8 values and an element that is neither object nor array make
// that element skipped: silently, the others still read, in order.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/uuid.h"

namespace velto::menu {

struct CachedPaymentMethod {
  Uuid id;
  std::string name;
  bool is_cash = false;
  bool is_active = true;
  std::string icon;
  std::string color;
  std::optional<json::Value> label_translations;
  std::optional<std::string> created_at;  // not in the field table: object form only, never fails

  bool operator==(const CachedPaymentMethod&) const = default;
  static constexpr std::string_view json_name = "CachedPaymentMethod";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CachedPaymentMethod;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(is_cash, Presence::defaulted),
                           VELTO_FIELD(is_active, Presence::defaulted), VELTO_FIELD(icon, Presence::defaulted),
                           VELTO_FIELD(color, Presence::defaulted),
                           VELTO_FIELD(label_translations, Presence::defaulted).emit(json::Emit::when_set));
  }
};

// One element, or none when it does not read. Pure.
std::optional<CachedPaymentMethod> read_payment_method(const json::Value& element);

// Every element that reads, in list order; the others are dropped without a word. Pure.
std::vector<CachedPaymentMethod> parse_catalog_payment_methods(std::span<const json::Value> elements);

// The cash flag of the first method whose name equals `code` byte for byte (inactive ones too);
// with no such method, whether `code` is exactly "cash".
bool method_is_cash(std::span<const CachedPaymentMethod> methods, std::string_view code);

}  // namespace velto::menu
