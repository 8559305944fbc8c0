// How an icon name ("lock", "checkmark.circle.fill", "cat.coffee") becomes something to draw:
// a built-in glyph through the alias table (84 names), else, after the right-to-left swap of three
// names, a code point of the outline icon font "Lucide" (266 names). Unknown names draw nothing.
// Both of the kit's icon items draw every name these tables know: `VeltoIcon` (alias, font, then
// a built-in glyph by its own name) and `VeltoGlyphIcon` (a built-in glyph by its own name, alias,
// then font). Pure tables; thread-safe.
#pragma once

#include <QStringView>

#include <optional>

#include "design_system/glyphs.h"

namespace velto::ui {

struct IconFontEntry {
  const char* name;
  char32_t code_point;
};
inline constexpr int kIconFontCount = 266;
extern const IconFontEntry kIconFontTable[kIconFontCount];  // sorted by name (icon_font_table.cpp)

inline constexpr int kGlyphAliasCount = 84;
struct GlyphAlias {
  const char* name;
  Glyph glyph;
};
extern const GlyphAlias kGlyphAliases[kGlyphAliasCount];

std::optional<Glyph> glyph_for_icon(QStringView name);

// "chevron.right" <-> "chevron.left" and "arrow.left.circle" -> "arrow.right.circle" when `rtl`.
QStringView rtl_swap(QStringView name, bool rtl);

// The font code point of a name (after the swap); nullopt when the font table lacks it.
std::optional<char32_t> icon_font_code_point(QStringView name, bool rtl);

// Whether `name` draws anything: an alias, a font name or a built-in glyph's own name.
bool icon_resolves(QStringView name);

}  // namespace velto::ui
