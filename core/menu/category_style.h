// The colour family of a menu tile, chosen from the words of a name (`category_style`).
//
// The name is lower-cased in full Unicode and the families below are tried in order; the first
// with a keyword anywhere in the name (a plain substring: "steak" holds "tea") gives the style
// key, hue and saturation; none gives "cafe" (24°, 0.32).
//   matcha   130° 0.45  matcha
//   coffee    28° 0.38  latte espresso americano cappuc flat cortado coffee v60 blended "cold brew"
//   mocha      8° 0.35  chocolate mocha
//   bakery    40° 0.60  croissant brownie cookie pastry pastries cake waffle
//   lunch     22° 0.62  sandwich chicken turkey food
//   icecream 285° 0.42  affogato "ice cream"
//   drink     52° 0.65  lemon lemonade refresher juice
//   tea      140° 0.42  tea chai
//   water    210° 0.55  water sparkling
//   ice      200° 0.55  iced
// Lightness per field, light theme: background 0.945, strong 0.875, foreground 0.30, accent 0.40.
// Dark theme: background (0.55·s, 0.175), strong (0.6·s, 0.13), foreground 0.72, accent 0.62.
// Colours are "#RRGGBB" in upper-case hexadecimal. Pure; the same name and theme always give the
// same answer. The field table gives the wire order.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "base/json/json.h"

namespace velto::menu {

struct CatStyleView {
  std::string style_key;
  std::string background;
  std::string background_strong;
  std::string foreground;
  std::string accent;

  bool operator==(const CatStyleView&) const = default;
  static constexpr std::string_view json_name = "CatStyleView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CatStyleView;
    return std::make_tuple(VELTO_FIELD(style_key), VELTO_FIELD(background), VELTO_FIELD(background_strong),
                           VELTO_FIELD(foreground), VELTO_FIELD(accent));
  }
};

// The usual HSL to RGB conversion: hue in degrees (any value, taken modulo 360), saturation and
// lightness as fractions; channels rounded half away from zero and clamped to 0..255.
std::string hsl_hex(double hue, double saturation, double lightness);

// The style of a tile named `name` (the family's style for the name, as the bridge's call gives it).
CatStyleView category_style(std::string_view name, bool dark);

}  // namespace velto::menu
