// Text on a PrintCanvas: layout, measuring and the four drawing operations every document layout
// uses, and the two text builders the layouts share.
//
// Sizes are in dots at 576 and scaled by the canvas; line height is 1.3 x the font size whatever
// the font. Each operation draws at the canvas cursor and moves it down by its own height (rounded
// up); none fails: text that does not fit wraps, glyphs off the paper are clipped.
//
//   operation         draws
//   ----------------  ----------------------------------------------------------------------------
//   draw_text         Cairo, wrapped, at margin + indent; wrap = width - (indent + 2 x margin)
//   draw_row          left text wrapped in what the right value leaves (at least 40 at 576); the
//                     right value's widest line ends at width - margin, whatever its direction. A
//                     caption that does not fit whole beside the value (a word of it would be cut,
//                     or it would run into the value) takes the whole width, and the value goes on
//                     its own line under it
//   draw_centered     one block centred on the whole paper by its widest line; "" draws nothing
//                     and leaves y
//   draw_addon_line   "+ name" and "+12.50 EGP" flush right in bold when prices show and the price
//                     is above 0 (a name that does not fit whole beside the price, as in
//                     draw_row); else "+ name" in regular weight
//
// On a canvas that reads right to left (an Arabic document) every paragraph is laid out right to
// left, and each operation draws the mirror of the above: captions end at width - margin - indent,
// amounts start at the left margin. draw_centered stays centred. Left to right, each paragraph
// takes the direction of its first strong character. The value of a row (and an add-on's price)
// keeps its own direction there: "45.00 EGP" and "-5.00 EGP" read as written, an Arabic name
// right to left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/print/print_canvas.h"
#include "core/print/text_engine.h"

namespace velto::print {

TextBlock layout_text(PrintCanvas& canvas, std::string_view family, std::string_view text, float size,
                      std::uint16_t weight, std::int32_t wrap_width);
void blit_text(PrintCanvas& canvas, const TextBlock& block, std::int32_t x, std::int32_t y);
// The smallest glyph x of the block, rounded; 0 without glyphs. For an RTL line it is the
// right-alignment offset.
std::int32_t ink_left(const TextBlock& block);

void draw_text(PrintCanvas& canvas, std::string_view text, float size, std::uint16_t weight, std::int32_t indent);
void draw_row(PrintCanvas& canvas, std::string_view left, std::string_view right, float size, std::uint16_t weight);
void draw_centered(PrintCanvas& canvas, std::string_view family, std::string_view text, float size,
                   std::uint16_t weight);

// An identifier, a number or an amount kept left to right inside a line of either direction:
// between U+2066 and U+2069, "495-5" after an Arabic caption stays "495-5" (without, its digits
// take the caption's direction and it reads "5-495").
std::string ltr_isolated(std::string_view text);
// A text that takes the direction of its own first strong character inside a line of either
// direction (U+2068 .. U+2069): a name, or a value that may be a name or an amount.
std::string first_strong_isolated(std::string_view text);

struct AddonPrint {
  std::string name;
  std::int64_t price_minor = 0;
};
void draw_addon_line(PrintCanvas& canvas, const AddonPrint& addon, std::string_view currency, std::int32_t indent,
                     bool prices_shown);

// "12.50 EGP", "-0.05" (a hyphen-minus): magnitude / 100 with two decimals, no grouping; the most
// negative amount prints its true magnitude.
std::string money_text(std::int64_t amount_minor, std::string_view currency);
// The same for a sum, difference or product of amounts held wide, so it prints in full.
std::string money_text_wide(__int128 amount_minor, std::string_view currency);
// "Latte (Large)"; no size, an empty one, or "one_size" / "one size" (trimmed, ASCII case ignored)
// gives the name alone; any other size is kept as given.
std::string name_with_size(std::string_view name, std::optional<std::string_view> size);
// "VAT (14%)": the label and the rate (a fraction, 0.14 for 14 %) as a percentage rounded half away
// from zero to one decimal, the decimal written only when not zero: 0.125 gives 12.5, 0.1425 14.3.
std::string percent_label(std::string_view label, double rate);
// A recipe line of a kitchen chit: the quantity with two decimals, trailing zeros and then a
// trailing point dropped, then the unit when not blank, then the name, both trimmed of Unicode
// white space: "200 ml Milk", "0.5 Sugar", one third "0.33".
std::string recipe_line_text(double quantity, std::string_view unit, std::string_view name);

}  // namespace velto::print
