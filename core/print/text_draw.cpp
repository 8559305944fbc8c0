#include "core/print/text_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "base/false_alarms.h"

namespace velto::print {

TextBlock layout_text(PrintCanvas& canvas, std::string_view family, std::string_view text, float size,
                      std::uint16_t weight, std::int32_t wrap_width) {
  return canvas.fonts->layout(family, text, size * canvas.scale, weight, static_cast<float>(std::max(wrap_width, 0)),
                              canvas.right_to_left);
}

void blit_text(PrintCanvas& canvas, const TextBlock& block, std::int32_t x, std::int32_t y) {
  canvas.fonts->blit(canvas, block, x, y);
}

std::int32_t ink_left(const TextBlock& block) {
  bool any = false;
  float least = 0;
  for (const TextLine& line : block.lines)
    for (const PlacedGlyph& g : line.glyphs) {
      least = any ? std::min(least, g.x) : g.x;
      any = true;
    }
  return any ? round_i32(least) : 0;
}

namespace {

std::int32_t ceil_i32(float v) { return sat_i32(std::ceil(v)); }

bool has_glyphs(const TextBlock& block) {
  return std::any_of(block.lines.begin(), block.lines.end(), [](const TextLine& l) { return !l.glyphs.empty(); });
}

// Where a caption block laid out `wrap` dots wide is drawn, `indent` dots in from the side the
// document starts on: the left margin, or the right one when the document reads right to left
// (its lines then end at the box's right edge).
std::int32_t caption_x(const PrintCanvas& canvas, std::int32_t indent, std::int32_t wrap) {
  if (!canvas.right_to_left) return canvas.margin + indent;
  return canvas.width - (canvas.margin + indent + std::max(wrap, 0));
}

// Where an amount block `w` dots wide is drawn so its widest line meets the amount side's margin:
// the right one, or the left one when the document reads right to left.
std::int32_t amount_x(const PrintCanvas& canvas, const TextBlock& block, float w) {
  if (canvas.right_to_left) return canvas.margin - ink_left(block);
  return canvas.width - (canvas.margin + ink_left(block) + round_i32(w));
}

// A row's value as laid out: in a right-to-left document it keeps its own direction, so an amount
// is not turned round by the document's ("EGP 20.00-" for "-20.00 EGP").
std::string own_direction(const PrintCanvas& canvas, std::string_view value) {
  if (!canvas.right_to_left || value.empty()) return std::string(value);
  return first_strong_isolated(value);
}

}  // namespace

std::string ltr_isolated(std::string_view text) { return "\u2066" + std::string(text) + "\u2069"; }

std::string first_strong_isolated(std::string_view text) { return "\u2068" + std::string(text) + "\u2069"; }

void draw_text(PrintCanvas& canvas, std::string_view text, float size, std::uint16_t weight, std::int32_t indent) {
  const std::int32_t ind = canvas.scaled(static_cast<float>(indent));
  const std::int32_t wrap = canvas.width - (ind + 2 * canvas.margin);
  const TextBlock block = layout_text(canvas, "Cairo", text, size, weight, wrap);
  blit_text(canvas, block, caption_x(canvas, ind, wrap), canvas.y);
  canvas.y += ceil_i32(block.height());
}

void draw_row(PrintCanvas& canvas, std::string_view left, std::string_view right, float size, std::uint16_t weight) {
  const std::int32_t area = canvas.width - 2 * canvas.margin;
  const TextBlock right_block = layout_text(canvas, "Cairo", own_direction(canvas, right), size, weight, area);
  const float rw = right_block.width();
  const float beside = static_cast<float>(area) - rw - static_cast<float>(canvas.scaled(12));
  const float least = static_cast<float>(canvas.scaled(40));
  const std::int32_t left_wrap = sat_i32(std::max(beside, least));
  const TextBlock left_block = layout_text(canvas, "Cairo", left, size, weight, left_wrap);
  // A caption that does not fit whole beside the value (a word of it would be cut, or its narrowest
  // column would run into the value) keeps the whole width, and the value goes on its own line
  // under it.
  const bool runs_into = beside < least && left_block.width() > beside;
  if (!right.empty() && has_glyphs(left_block) && (left_block.word_cut || runs_into)) {
    const TextBlock caption = layout_text(canvas, "Cairo", left, size, weight, area);
    blit_text(canvas, caption, caption_x(canvas, 0, area), canvas.y);
    canvas.y += ceil_i32(caption.height());
    blit_text(canvas, right_block, amount_x(canvas, right_block, rw), canvas.y);
    canvas.y += ceil_i32(right_block.height());
    return;
  }
  blit_text(canvas, left_block, caption_x(canvas, 0, left_wrap), canvas.y);
  if (!right.empty()) blit_text(canvas, right_block, amount_x(canvas, right_block, rw), canvas.y);
  canvas.y += ceil_i32(std::max(left_block.height(), right_block.height()));
}

void draw_centered(PrintCanvas& canvas, std::string_view family, std::string_view text, float size,
                   std::uint16_t weight) {
  if (text.empty()) return;
  const TextBlock block = layout_text(canvas, family, text, size, weight, canvas.width - 2 * canvas.margin);
  const std::int32_t x = round_i32((static_cast<float>(canvas.width) - block.width()) * 0.5f) - ink_left(block);
  blit_text(canvas, block, x, canvas.y);
  canvas.y += ceil_i32(block.height());
}

VELTO_JOINS_STRINGS_BEGIN
void draw_addon_line(PrintCanvas& canvas, const AddonPrint& addon, std::string_view currency, std::int32_t indent,
                     bool prices_shown) {
  const std::string name = "+ " + addon.name;
  if (!prices_shown || addon.price_minor <= 0) {
    draw_text(canvas, name, 26, 400, indent);
    return;
  }
  const std::int32_t ind = canvas.scaled(static_cast<float>(indent));
  const TextBlock price =
      layout_text(canvas, "Cairo", own_direction(canvas, "+" + money_text(addon.price_minor, currency)), 26, 700,
                  canvas.width - 2 * canvas.margin);
  const float pw = price.width();
  const std::int32_t name_wrap = canvas.width - (ceil_i32(pw) + ind + 2 * canvas.margin + canvas.scaled(12));
  const TextBlock name_block = layout_text(canvas, "Cairo", name, 26, 700, name_wrap);
  if (name_block.word_cut) {  // as in draw_row: the whole name, then the price under it
    const std::int32_t wrap = canvas.width - (ind + 2 * canvas.margin);
    const TextBlock whole = layout_text(canvas, "Cairo", name, 26, 700, wrap);
    blit_text(canvas, whole, caption_x(canvas, ind, wrap), canvas.y);
    canvas.y += ceil_i32(whole.height());
    blit_text(canvas, price, amount_x(canvas, price, pw), canvas.y);
    canvas.y += ceil_i32(price.height());
    return;
  }
  blit_text(canvas, name_block, caption_x(canvas, ind, name_wrap), canvas.y);
  blit_text(canvas, price, amount_x(canvas, price, pw), canvas.y);
  canvas.y += ceil_i32(std::max(name_block.height(), price.height()));
}
VELTO_JOINS_STRINGS_END

std::string money_text_wide(__int128 amount_minor, std::string_view currency) {
  const bool negative = amount_minor < 0;
  unsigned __int128 m = negative ? 0 - static_cast<unsigned __int128>(amount_minor)
                                 : static_cast<unsigned __int128>(amount_minor);
  const auto cents = static_cast<unsigned>(m % 100);
  m /= 100;
  std::string units;
  do {
    units += static_cast<char>('0' + static_cast<unsigned>(m % 10));
    m /= 10;
  } while (m != 0);
  // A hyphen-minus: a total that is taken away writes its own minus sign (U+2212) before the amount.
  std::string out = negative ? "-" : "";
  out.append(units.rbegin(), units.rend());
  out += '.';
  out += static_cast<char>('0' + cents / 10);
  out += static_cast<char>('0' + cents % 10);
  if (!currency.empty()) {
    out += ' ';
    out += currency;
  }
  return out;
}

std::string money_text(std::int64_t amount_minor, std::string_view currency) {
  return money_text_wide(amount_minor, currency);
}

std::string name_with_size(std::string_view name, std::optional<std::string_view> size) {
  if (!size || size->empty()) return std::string(name);
  std::string_view t = *size;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  std::string lower(t);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "one_size" || lower == "one size") return std::string(name);
  std::string out(name);
  out += " (";
  out += *size;
  out += ')';
  return out;
}

std::string percent_label(std::string_view label, double rate) {
  const double p = std::round(rate * 1000.0) / 10.0;
  char number[64];
  std::snprintf(number, sizeof number, p == std::trunc(p) ? "%.0f" : "%.1f", p);
  std::string out(label);
  out += " (";
  out += number;
  out += "%)";
  return out;
}

namespace {

// `text` without leading and trailing characters of the Unicode White_Space property.
std::string_view trim_white(std::string_view text) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto n = static_cast<std::int32_t>(text.size());
  std::int32_t begin = 0;
  while (begin < n) {
    std::int32_t next = begin;
    UChar32 c;
    U8_NEXT(s, next, n, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = next;
  }
  std::int32_t end = n;
  while (end > begin) {
    std::int32_t prev = end;
    UChar32 c;
    U8_PREV(s, begin, prev, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = prev;
  }
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace

std::string recipe_line_text(double quantity, std::string_view unit, std::string_view name) {
  char number[512];
  std::snprintf(number, sizeof number, "%.2f", quantity);
  std::string out(number);
  if (out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  if (const std::string_view u = trim_white(unit); !u.empty()) {
    out += ' ';
    out += u;
  }
  out += ' ';
  out += trim_white(name);
  return out;
}

}  // namespace velto::print
