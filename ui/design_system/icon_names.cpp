/*
 * Finds what an icon name stands for by two kinds of search: a linear scan of the alias array
 * defined here, and a binary search of the sorted font table. The right-to-left swap happens
 * inside the font lookup, while the alias lookup compares the name exactly as it is given. A name
 * without a match comes back as nullopt, so the caller can go on to the next source. The last
 * function joins both lookups with the built-in glyphs' own names into one yes or no.
 */
#include "design_system/icon_names.h"

#include <algorithm>
#include <cstring>

namespace velto::ui {

// Row order carries no meaning because the scan tests for equality. Several names may share one
// glyph, but a repeated name would only ever reach its first row. A new row needs
// `kGlyphAliasCount` raised with it, or the array does not compile.
const GlyphAlias kGlyphAliases[kGlyphAliasCount] = {
    {"chevron.backward", Glyph::chevronBack},
    {"arrow.right.circle", Glyph::chevronForward},
    {"chevron.forward", Glyph::chevronForward},
    {"arrow.up.right", Glyph::arrowUpEnd},
    {"arrow.down.left", Glyph::arrowDownStart},
    {"arrow.uturn.backward", Glyph::undo},
    {"rectangle.portrait.and.arrow.right", Glyph::signOut},
    {"delete.left", Glyph::backspace},
    {"chevron.up", Glyph::chevronUp},
    {"chevron.down", Glyph::chevronDown},
    {"arrow.up", Glyph::arrowUp},
    {"arrow.down", Glyph::arrowDown},
    {"xmark", Glyph::close},
    {"checkmark", Glyph::check},
    {"plus", Glyph::plus},
    {"minus", Glyph::minus},
    {"magnifyingglass", Glyph::search},
    {"ellipsis.circle", Glyph::more},
    {"ellipsis", Glyph::more},
    {"arrow.triangle.2.circlepath", Glyph::refresh},
    {"arrow.clockwise", Glyph::refresh},
    {"pencil", Glyph::edit},
    {"trash", Glyph::trash},
    {"trash.fill", Glyph::trash},
    {"printer", Glyph::printer},
    {"camera", Glyph::camera},
    {"qrcode", Glyph::scan},
    {"qr", Glyph::scan},
    {"percent", Glyph::percent},
    {"cart", Glyph::bag},
    {"bag.fill", Glyph::bag},
    {"square.grid.2x2.fill", Glyph::grid},
    {"square.grid.2x2", Glyph::grid},
    {"tray.full", Glyph::inbox},
    {"tray", Glyph::inbox},
    {"wallet", Glyph::wallet},
    {"receipt", Glyph::receipt},
    {"person.crop.circle.badge.clock", Glyph::user},
    {"person", Glyph::user},
    {"person.fill", Glyph::user},
    {"person.2", Glyph::users},
    {"table", Glyph::table},
    {"flame", Glyph::flame},
    {"bicycle", Glyph::bike},
    {"bookmark", Glyph::bookmark},
    {"slider.horizontal.3", Glyph::settings},
    {"gearshape", Glyph::settings},
    {"globe", Glyph::globe},
    {"bell", Glyph::bell},
    {"bell.fill", Glyph::bell},
    {"tag", Glyph::tag},
    {"tag.fill", Glyph::tag},
    {"star", Glyph::star},
    {"sparkles", Glyph::sparkle},
    {"clock", Glyph::clock},
    {"clock.badge.checkmark", Glyph::clock},
    {"clock.badge.exclamationmark", Glyph::clock},
    {"calendar", Glyph::calendar},
    {"calendar.days", Glyph::calendar},
    {"list.bullet.rectangle", Glyph::list},
    {"list.bullet", Glyph::list},
    {"line.3.horizontal", Glyph::menu},
    {"text.bubble", Glyph::note},
    {"phone.fill", Glyph::phone},
    {"lock.open", Glyph::lock},
    {"lock", Glyph::lock},
    {"lock.circle", Glyph::lock},
    {"banknote", Glyph::banknote},
    {"creditcard", Glyph::card},
    {"wifi", Glyph::wifi},
    {"wifi.slash", Glyph::wifiOff},
    {"circle", Glyph::ring},
    {"checkmark.circle", Glyph::checkCircle},
    {"checkmark.circle.fill", Glyph::checkCircle},
    {"checkmark.seal", Glyph::checkCircle},
    {"xmark.circle", Glyph::xCircle},
    {"xmark.circle.fill", Glyph::xCircle},
    {"exclamationmark.circle", Glyph::alertCircle},
    {"exclamationmark.bubble", Glyph::alertCircle},
    {"exclamationmark.triangle", Glyph::alertTriangle},
    {"exclamationmark.triangle.fill", Glyph::alertTriangle},
    {"checkmark.square.fill", Glyph::squareCheck},
    {"square", Glyph::square},
    {"largecircle.fill.circle", Glyph::radio},
};

std::optional<Glyph> glyph_for_icon(QStringView name) {
  for (const GlyphAlias& a : kGlyphAliases) {
    if (name == QLatin1StringView(a.name)) return a.glyph;
  }
  return std::nullopt;
}

// The result is either the caller's own view or a view of a literal, so when `name` comes back
// unchanged it lives only as long as the caller's string.
QStringView rtl_swap(QStringView name, bool rtl) {
  if (!rtl) return name;
  if (name == u"chevron.right") return u"chevron.left";
  if (name == u"chevron.left") return u"chevron.right";
  if (name == u"arrow.left.circle") return u"arrow.right.circle";
  return name;
}

std::optional<char32_t> icon_font_code_point(QStringView name, bool rtl) {
  const QByteArray key = rtl_swap(name, rtl).toLatin1();
  const IconFontEntry* end = kIconFontTable + kIconFontCount;
  // The search needs the table in the byte order of `strcmp`; a row out of place could make
  // existing names unfindable.
  const IconFontEntry* it = std::lower_bound(kIconFontTable, end, key, [](const IconFontEntry& e, const QByteArray& k) {
    return std::strcmp(e.name, k.constData()) < 0;
  });
  // `lower_bound` stops at the first entry not less than the key, which may be a different name or
  // the end, so the end is tested before `it` is read.
  if (it == end || key != it->name) return std::nullopt;
  return it->code_point;
}

// The font is asked with `rtl` false, so the name is checked as written.
bool icon_resolves(QStringView name) {
  return !name.isEmpty() && (glyph_for_icon(name) || icon_font_code_point(name, false) || glyph_from_name(name));
}

}  // namespace velto::ui
