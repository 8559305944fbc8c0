/*
 * Makes a double of a JSON number directly, or of a JSON string by parsing its whole text with
 * std::from_chars.
 */
#include "core/menu/json_quantity.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace velto::menu {

std::optional<double> json_quantity(const json::Value& value) {
  if (value.is_number()) return value.as_double();
  const std::string* text = value.as_string();
  if (text == nullptr) return std::nullopt;
  std::string_view digits = *text;
  // from_chars takes "-" but not "+"; a sign before another sign stays refused.
  if (digits.starts_with('+')) {
    digits.remove_prefix(1);
    if (digits.starts_with('-') || digits.starts_with('+')) return std::nullopt;
  }
  double out = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  // Each test catches a different text: "1e999" sets ec, "2 " stops before the blank so end falls
  // short, and "inf" parses fully but is not finite.
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(out)) return std::nullopt;
  return out;
}

}  // namespace velto::menu
