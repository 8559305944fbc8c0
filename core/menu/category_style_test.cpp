/*
 * Checks family choice by name, the finished colours of some families in both themes, and the HSL
 * conversion at its edges.
 */
#include "core/menu/category_style.h"

#include <gtest/gtest.h>

namespace velto::menu {
namespace {

TEST(CategoryStyleTest, TheFirstFamilyWithAKeywordAnywhereWins) {
  // Several names hold keywords of two families, so reordering the table breaks them: "Iced Tea"
  // meets tea before ice, "Lemon Tea" drink before tea. "Cold  brew" has two spaces, misses "cold
  // brew" and falls to cafe.
  const std::pair<const char*, const char*> cases[] = {
      {"Iced Latte", "coffee"},          {"Iced Tea", "tea"},       {"ICED", "ice"},
      {"Chocolate Croissant", "mocha"},  {"Lemon Tea", "drink"},    {"Ice Cream Sandwich", "lunch"},
      {"Sparkling Water", "water"},      {"Flatbread", "coffee"},   {"Steak", "tea"},
      {"Pancakes", "bakery"},            {"Seafood", "lunch"},      {"Café", "cafe"},
      {"", "cafe"},                      {"قهوة", "cafe"},          {"MATCHA latte", "matcha"},
      {"Affogato", "icecream"},          {"COLD BREW", "coffee"},   {"Cold  brew", "cafe"},
  };
  for (const auto& [name, key] : cases) {
    EXPECT_EQ(category_style(name, false).style_key, key) << name;
    EXPECT_EQ(category_style(name, true).style_key, key) << name;
  }
  // Compares whole styles, so letter case may not change a colour either.
  EXPECT_EQ(category_style("LATTE", true), category_style("latte", true));
}

TEST(CategoryStyleTest, ColoursOfTheFamilies) {
  EXPECT_EQ(category_style("Soup", false), (CatStyleView{"cafe", "#F5F0EC", "#E9DDD5", "#654834", "#875F45"}));
  EXPECT_EQ(category_style("Soup", true), (CatStyleView{"cafe", "#342B25", "#28201B", "#CEB3A1", "#BD987F"}));
  EXPECT_EQ(category_style("Espresso", false), (CatStyleView{"coffee", "#F6F1EC", "#EBDED3", "#6A4B2F", "#8D633F"}));
  // Hue 130, saturation 0.45, lightness 0.40: c is 0.36, x 0.06 and m 0.22, giving channels 56,
  // 148 and 71.
  EXPECT_EQ(category_style("Matcha", false).accent, "#389447");
  EXPECT_EQ(category_style("Matcha", true).accent, "#72CA81");
}

TEST(CategoryStyleTest, HslEdges) {
  // Saturation 2 gives c = 2 and m = -0.5, so red reaches 382.5 and green -127.5 before the clamp.
  const std::tuple<double, double, double, const char*> cases[] = {
      {0, 0, 0, "#000000"},     {0, 0, 1, "#FFFFFF"},      {0, 1, 0.5, "#FF0000"},   {120, 1, 0.5, "#00FF00"},
      {240, 1, 0.5, "#0000FF"}, {-120, 1, 0.5, "#0000FF"}, {720, 1, 0.5, "#FF0000"}, {330, 1, 0.5, "#FF0080"},
      {0, 2, 0.5, "#FF0000"},  // channels clamp
  };
  for (const auto& [h, s, l, want] : cases) EXPECT_EQ(hsl_hex(h, s, l), want) << h << " " << s << " " << l;
}

}  // namespace
}  // namespace velto::menu
