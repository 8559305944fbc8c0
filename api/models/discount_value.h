// DiscountValue: the `discount_value` of an order as the service sends it back. It echoes what the
// till sent: an integer for most discounts (minor units, basis points), a number with a fraction
// for a manual percentage (12.5). Both are kept as given and written back the same way, so an
// integer stays an integer in every stored text and a fraction reads and writes as that number.
#pragma once

#include <cstdint>
#include <variant>

#include "base/json/json.h"

namespace velto::api {

class DiscountValue {
 public:
  constexpr DiscountValue(std::int64_t whole = 0) : value_(whole) {}
  // A number with a fraction or an exponent, as read (a factory: DiscountValue(7) stays whole).
  static constexpr DiscountValue with_fraction(double number) {
    DiscountValue v;
    v.value_ = number;
    return v;
  }

  constexpr bool is_whole() const { return std::holds_alternative<std::int64_t>(value_); }
  // Only when is_whole().
  constexpr std::int64_t whole() const { return std::get<std::int64_t>(value_); }
  constexpr double as_double() const {
    return is_whole() ? static_cast<double>(std::get<std::int64_t>(value_)) : std::get<double>(value_);
  }

  // The same class and number: 12 and 12.0 differ, as their texts do.
  constexpr bool operator==(const DiscountValue&) const = default;

 private:
  std::variant<std::int64_t, double> value_;
};

}  // namespace velto::api

namespace velto::json {

// An integer must fit 64 bits (a larger one is an invalid value, as for any i64 field); a number
// with a fraction or exponent is read as the double it names.
template <>
struct Codec<api::DiscountValue> {
  template <class Src>
  static bool read(Src& s, api::DiscountValue& out) {
    const Token t = s.peek();
    if (t != Token::number) [[unlikely]] {
      if (t != Token::error) s.invalid_type("i64 or f64");
      return false;
    }
    Number n;
    if (!s.read_number(n)) return false;
    if (n.kind == Number::Kind::f64) {
      out = api::DiscountValue::with_fraction(n.d);
      return true;
    }
    std::int64_t whole = 0;
    if (!Codec<std::int64_t>::fits(n, whole)) return s.bad_number(n, "i64");
    out = api::DiscountValue(whole);
    return true;
  }
  template <class W>
  static void write(W& w, const api::DiscountValue& v) {
    if (v.is_whole()) w.i64(v.whole());
    else w.f64(v.as_double());
  }
};

}  // namespace velto::json
