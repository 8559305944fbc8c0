/*
 * Picks a colour family by searching a name for keywords, then turns the family's hue and
 * saturation into four hex colours at lightness values fixed per theme.
 */
#include "core/menu/category_style.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "core/text/unicode.h"

namespace velto::menu {

namespace {

struct Family {
  std::string_view key;
  double hue;
  double saturation;
  std::initializer_list<std::string_view> keywords;
};

// Tried in this order: "iced latte" is coffee before it is ice.
const std::array<Family, 10> kFamilies = {{
    {"matcha", 130, 0.45, {"matcha"}},
    {"coffee", 28, 0.38, {"latte", "espresso", "americano", "cappuc", "flat", "cortado", "coffee", "v60", "blended", "cold brew"}},
    {"mocha", 8, 0.35, {"chocolate", "mocha"}},
    {"bakery", 40, 0.6, {"croissant", "brownie", "cookie", "pastry", "pastries", "cake", "waffle"}},
    {"lunch", 22, 0.62, {"sandwich", "chicken", "turkey", "food"}},
    {"icecream", 285, 0.42, {"affogato", "ice cream"}},
    {"drink", 52, 0.65, {"lemon", "lemonade", "refresher", "juice"}},
    {"tea", 140, 0.42, {"tea", "chai"}},
    {"water", 210, 0.55, {"water", "sparkling"}},
    {"ice", 200, 0.55, {"iced"}},
}};
constexpr Family kCafe{"cafe", 24, 0.32, {}};

const Family& family_of(std::string_view name) {
  // Only the name is folded, so the keywords in the table must be written in lower case or they
  // would never match.
  const std::string lower = text::folded_key(name);
  for (const Family& f : kFamilies) {
    for (std::string_view keyword : f.keywords) {
      // The reference stays valid after the return because the table has static storage.
      if (lower.find(keyword) != std::string::npos) return f;
    }
  }
  return kCafe;
}

// `fmod` keeps the sign of x: for -120 and 360 it gives -120, which the added 360 turns into 240.
double non_negative_fmod(double x, double m) {
  const double r = std::fmod(x, m);
  return r < 0 ? r + m : r;
}

}  // namespace

std::string hsl_hex(double hue, double saturation, double lightness) {
  const double h = non_negative_fmod(hue, 360.0) / 60.0;
  const double c = (1.0 - std::fabs(2.0 * lightness - 1.0)) * saturation;
  const double x = c * (1.0 - std::fabs(non_negative_fmod(h, 2.0) - 1.0));
  double r = 0, g = 0, b = 0;
  // Each sector spans 60 degrees. The default takes sector 5, and also 6, which a tiny negative
  // hue can round up to; x is 0 there, so the result is still red.
  switch (h < 0 ? 0 : static_cast<int>(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  // Shifts the channels to the wanted lightness. With saturation 0, c is 0 and all three equal the
  // lightness, a grey.
  const double m = lightness - c / 2.0;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "#";
  for (double channel : {r, g, b}) {
    // Clamping also keeps both hex digits inside the table, since a value above 255 would index
    // past its end.
    const long v = std::clamp(std::lround((channel + m) * 255.0), 0L, 255L);
    out += kHex[v >> 4];
    out += kHex[v & 0xF];
  }
  return out;
}

CatStyleView category_style(std::string_view name, bool dark) {
  const Family& f = family_of(name);
  const double s = f.saturation;
  if (dark) {
    return {std::string(f.key), hsl_hex(f.hue, 0.55 * s, 0.175), hsl_hex(f.hue, 0.6 * s, 0.13),
            hsl_hex(f.hue, s, 0.72), hsl_hex(f.hue, s, 0.62)};
  }
  return {std::string(f.key), hsl_hex(f.hue, s, 0.945), hsl_hex(f.hue, s, 0.875), hsl_hex(f.hue, s, 0.30),
          hsl_hex(f.hue, s, 0.40)};
}

}  // namespace velto::menu
