/*
 * Holds the glyph drawings as path texts and looks them up by enum value or by name. The enum
 * value is the index into both kNames and the shape table, so the enum, kGlyphCount, the names and
 * the set() calls in build have to change together. The table is built by the first glyph_shapes
 * call and is constant afterwards, which lets callers keep references to its lists. circle_path
 * and rect_path write the regular shapes, so that most entries need no hand-computed arcs for
 * them.
 */
#include "design_system/glyphs.h"

#include <array>

namespace velto::ui {

namespace {

// Must stand in the order of the Glyph enum: glyph_name indexes with the enum value and
// glyph_from_name casts the found index back. Glyph::undo has value 4, so "undo" has to be the
// fifth text. One name too many does not compile, but one too few leaves a null pointer at the end
// of the array.
constexpr const char* kNames[kGlyphCount] = {
    "chevronBack", "chevronForward", "arrowUpEnd", "arrowDownStart", "undo", "signOut", "backspace",
    "chevronUp", "chevronDown", "arrowUp", "arrowDown", "move", "close", "check", "plus", "minus",
    "search", "more", "refresh", "edit", "trash", "printer", "camera", "scan", "split", "percent", "bag",
    "grid", "inbox", "wallet", "receipt", "user", "users", "table", "flame", "bike", "bookmark",
    "settings", "globe", "bell", "tag", "star", "sparkle", "clock", "calendar", "list", "menu", "note",
    "phone", "lock", "banknote", "card", "wifi", "wifiOff", "pause", "chef", "half", "quarter", "hollow",
    "full", "ring", "checkCircle", "xCircle", "alertCircle", "alertTriangle", "squareCheck", "square",
    "radio", "mark",
};

// The 'g' format drops trailing zeros, so 17.0 becomes "17" and 8.5 stays "8.5", and twelve
// significant digits hide binary rounding: 0.1 + 0.2 gives "0.3". QString::number ignores the
// user's locale, so the decimal mark is the point that path syntax needs.
QString num(double v) { return QString::number(v, 'g', 12); }

// Shape builders: stroke, tinted stroke, solid tinted, dashed, contrast.
GlyphShape st(QString p) { return {std::move(p)}; }
// The braces fill GlyphShape by position: path, solid, tinted, dashed, contrast. Reordering those
// bool fields would still compile, yet change what these builders mean. A tinted shape keeps its
// outline; the fill is added when painting duotone.
GlyphShape ti(QString p) { return {std::move(p), false, true}; }
// The solid flag decides the drawing: paint_glyph fills the shape in full colour in both modes,
// and its tint pass passes over solid shapes even though tinted is set.
GlyphShape so(QString p) { return {std::move(p), true, true}; }
// Left untinted, so the dashed outline stays empty inside when drawn duotone too.
GlyphShape da(QString p) { return {std::move(p), false, false, true}; }
// Meant to lie on top of a filled shape, so it has to come after that shape in the glyph's list.
GlyphShape co(QString p) { return {std::move(p), false, false, false, true}; }
QString s(const char* p) { return QString::fromLatin1(p); }

using Table = std::array<std::vector<GlyphShape>, kGlyphCount>;

// The order inside each list is the painting order. In squareCheck the filled square comes first
// and the contrast tick second; swapped, the square would cover the tick. The order of the set()
// calls themselves does not matter, because each one writes to the slot of its enum value.
Table build() {
  // Spans 3.5 to 20.5 in both directions. The filled parts of half and quarter start at "M12 3.5",
  // the top of this circle, and repeat its radius, so a new radius here has to be carried into
  // those two texts.
  const QString disc85 = circle_path(12, 12, 8.5);
  // Spans 3 to 21. The lines "M12 3v18" in split and "M3 12h18" in globe run exactly from one side
  // of this circle to the other and depend on its radius.
  const QString disc9 = circle_path(12, 12, 9);
  // A relative move at the start of a path counts from the origin, so the tick begins at (8,
  // 12.5), turns at (10.8, 15.3) and ends at (16.5, 9). checkCircle strokes it in the icon's
  // colour, squareCheck in the contrast colour.
  const QString tick = s("m8 12.5 2.8 2.8L16.5 9");
  Table t;
  // Replaces the slot's whole list, so a second call for the same glyph would discard the first
  // instead of adding to it.
  auto set = [&](Glyph g, std::vector<GlyphShape> shapes) { t[static_cast<int>(g)] = std::move(shapes); };

  set(Glyph::chevronBack, {st(s("m15 18-6-6 6-6"))});
  set(Glyph::chevronForward, {st(s("m9 18 6-6-6-6"))});
  set(Glyph::arrowUpEnd, {st(s("M7 7h10v10")), st(s("M7 17 17 7"))});
  set(Glyph::arrowDownStart, {st(s("M17 7 7 17")), st(s("M17 17H7V7"))});
  set(Glyph::undo, {st(s("M9 14 4 9l5-5")), st(s("M4 9h10.5a5.5 5.5 0 0 1 5.5 5.5a5.5 5.5 0 0 1-5.5 5.5H11"))});
  set(Glyph::signOut, {st(s("m16 17 5-5-5-5")), st(s("M21 12H9")),
                       st(s("M9 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h4"))});
  set(Glyph::backspace, {ti(s("M20 5H9L3 12l6 7h11a1 1 0 0 0 1-1V6a1 1 0 0 0-1-1z")),
                         st(s("m12 9 6 6m0-6-6 6"))});
  set(Glyph::chevronUp, {st(s("m18 15-6-6-6 6"))});
  set(Glyph::chevronDown, {st(s("m6 9 6 6 6-6"))});
  set(Glyph::arrowUp, {st(s("m5 12 7-7 7 7")), st(s("M12 19V5"))});
  set(Glyph::arrowDown, {st(s("M12 5v14")), st(s("m19 12-7 7-7-7"))});
  set(Glyph::move, {st(s("M12 2v20")), st(s("m15 19-3 3-3-3")), st(s("m19 9 3 3-3 3")), st(s("M2 12h20")),
                    st(s("m5 9-3 3 3 3")), st(s("m9 5 3-3 3 3"))});
  set(Glyph::close, {st(s("M18 6 6 18")), st(s("m6 6 12 12"))});
  set(Glyph::check, {st(s("M20 6 9 17l-5-5"))});
  set(Glyph::plus, {st(s("M5 12h14")), st(s("M12 5v14"))});
  set(Glyph::minus, {st(s("M5 12h14"))});
  set(Glyph::search, {ti(circle_path(11, 11, 7)), st(s("m20 20-4-4"))});
  set(Glyph::more, {so(circle_path(5, 12, 1.6)), so(circle_path(12, 12, 1.6)), so(circle_path(19, 12, 1.6))});
  set(Glyph::refresh, {st(s("M3 12a9 9 0 0 1 9-9 9.75 9.75 0 0 1 6.74 2.74L21 8")), st(s("M21 3v5h-5")),
                       st(s("M21 12a9 9 0 0 1-9 9 9.75 9.75 0 0 1-6.74-2.74L3 16")), st(s("M8 16H3v5"))});
  set(Glyph::edit, {ti(s("M21.174 6.812a1 1 0 0 0-3.986-3.987L3.842 16.174a2 2 0 0 0-.5.83l-1.321 4.352a.5.5 0 0 0 "
                         ".623.622l4.353-1.32a2 2 0 0 0 .83-.497z")),
                    st(s("m15 5 4 4"))});
  set(Glyph::trash, {st(s("M3 6h18")), ti(s("M19 6v14a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2V6")),
                     st(s("M8 6V4a2 2 0 0 1 2-2h4a2 2 0 0 1 2 2v2")), st(s("M10 11v6")), st(s("M14 11v6"))});
  set(Glyph::printer, {st(s("M7 9V3h10v6")),
                       st(s("M7 17H4a1 1 0 0 1-1-1v-6a1 1 0 0 1 1-1h16a1 1 0 0 1 1 1v6a1 1 0 0 1-1 1h-3")),
                       ti(rect_path(7, 14, 10, 7, 1))});
  set(Glyph::camera, {ti(s("M14 4a2 2 0 0 1 1.76 1.05l.49.9A2 2 0 0 0 18 7h2a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H4a2 2 0 "
                           "0 1-2-2V9a2 2 0 0 1 2-2h2a2 2 0 0 0 1.76-1.05l.49-.9A2 2 0 0 1 10 4z")),
                      st(circle_path(12, 13, 3))});
  set(Glyph::scan, {st(s("M3 7V5a2 2 0 0 1 2-2h2")), st(s("M17 3h2a2 2 0 0 1 2 2v2")),
                    st(s("M21 17v2a2 2 0 0 1-2 2h-2")), st(s("M7 21H5a2 2 0 0 1-2-2v-2")), st(s("M7 12h10"))});
  set(Glyph::split, {ti(disc9), st(s("M12 3v18"))});
  set(Glyph::percent, {st(s("M19 5 5 19")), ti(circle_path(6.5, 6.5, 2.5)), ti(circle_path(17.5, 17.5, 2.5))});
  set(Glyph::bag, {ti(s("M3.4 5.467a2 2 0 0 0-.4 1.2V20a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2V6.667a2 2 0 0 0-.4-1.2l-2-2.667A2 "
                        "2 0 0 0 17 2H7a2 2 0 0 0-1.6.8z")),
                   st(s("M3.103 6.034h17.794")), st(s("M16 10a4 4 0 0 1-8 0"))});
  set(Glyph::grid, {ti(rect_path(3, 3, 7, 7, 1)), ti(rect_path(14, 3, 7, 7, 1)), ti(rect_path(14, 14, 7, 7, 1)),
                    ti(rect_path(3, 14, 7, 7, 1))});
  set(Glyph::inbox, {st(s("M22 12h-6l-2 3h-4l-2-3H2")),
                     ti(s("M5.45 5.11 2 12v6a2 2 0 0 0 2 2h16a2 2 0 0 0 2-2v-6l-3.45-6.89A2 2 0 0 0 16.76 4H7.24a2 2 0 "
                          "0 0-1.79 1.11z"))});
  set(Glyph::wallet, {ti(rect_path(3, 6, 18, 14, 2.5)), st(s("M7 6V4.5A1.5 1.5 0 0 1 8.5 3h8A1.5 1.5 0 0 1 18 4.5V6")),
                      st(rect_path(14, 10.5, 7, 5, 1.5))});
  set(Glyph::receipt, {ti(s("M5 2.5v19l2.5-1.5 2.5 1.5 2-1.5 2 1.5 2.5-1.5 2.5 1.5v-19l-2.5 1.5-2.5-1.5-2 1.5-2-1.5-2.5 "
                            "1.5z")),
                       st(s("M9 8h6")), st(s("M9 12h6")), st(s("M9 16h3"))});
  set(Glyph::user, {st(s("M19 21v-2a4 4 0 0 0-4-4H9a4 4 0 0 0-4 4v2")), ti(circle_path(12, 7, 4))});
  set(Glyph::users, {st(s("M16 21v-2a4 4 0 0 0-4-4H6a4 4 0 0 0-4 4v2")), st(s("M16 3.128a4 4 0 0 1 0 7.744")),
                     st(s("M22 21v-2a4 4 0 0 0-3-3.87")), ti(circle_path(9, 7, 4))});
  set(Glyph::table, {ti(rect_path(2.5, 6, 19, 4, 1.5)), st(s("M5.5 10v9")), st(s("M18.5 10v9"))});
  set(Glyph::flame, {ti(s("M12 2.5c1 3.5 6 5.5 6 11a6 6 0 0 1-12 0c0-2.5 1-4 2.5-5 .2 2 1 3 2.5 3.5C10 9 10.5 5.5 12 "
                          "2.5z"))});
  set(Glyph::bike, {st(circle_path(18.5, 17.5, 3.5)), st(circle_path(5.5, 17.5, 3.5)), so(circle_path(15, 5, 1.2)),
                    st(s("M12 17.5V14l-3-3 4-3 2 3h2"))});
  set(Glyph::bookmark, {ti(s("M17 3a2 2 0 0 1 2 2v15a1 1 0 0 1-1.496.868l-4.512-2.578a2 2 0 0 0-1.984 0l-4.512 2.578A1 "
                             "1 0 0 1 5 20V5a2 2 0 0 1 2-2z"))});
  set(Glyph::settings,
      {ti(s("M9.671 4.136a2.34 2.34 0 0 1 4.659 0 2.34 2.34 0 0 0 3.319 1.915 2.34 2.34 0 0 1 2.33 4.033 2.34 2.34 0 0 "
            "0 0 3.831 2.34 2.34 0 0 1-2.33 4.033 2.34 2.34 0 0 0-3.319 1.915 2.34 2.34 0 0 1-4.659 0 2.34 2.34 0 0 "
            "0-3.32-1.915 2.34 2.34 0 0 1-2.33-4.033 2.34 2.34 0 0 0 0-3.831A2.34 2.34 0 0 1 6.35 6.051a2.34 2.34 0 0 "
            "0 3.319-1.915")),
       st(circle_path(12, 12, 3))});
  set(Glyph::globe, {ti(disc9), st(s("M12 3a13 13 0 0 0 0 18 13 13 0 0 0 0-18")), st(s("M3 12h18"))});
  set(Glyph::bell, {st(s("M10.268 21a2 2 0 0 0 3.464 0")),
                    ti(s("M3.262 15.326A1 1 0 0 0 4 17h16a1 1 0 0 0 .74-1.673C19.41 13.956 18 12.499 18 8A6 6 0 0 0 6 "
                         "8c0 4.499-1.411 5.956-2.738 7.326"))});
  set(Glyph::tag, {ti(s("M12.586 2.586A2 2 0 0 0 11.172 2H4a2 2 0 0 0-2 2v7.172a2 2 0 0 0 .586 1.414l8.704 8.704a2.426 "
                        "2.426 0 0 0 3.42 0l6.58-6.58a2.426 2.426 0 0 0 0-3.42z")),
                   so(circle_path(7.5, 7.5, 1.3))});
  set(Glyph::star, {ti(s("m12 3 2.7 5.6 6.1.9-4.4 4.3 1 6.1L12 17l-5.4 2.9 1-6.1L3.2 9.5l6.1-.9z"))});
  set(Glyph::sparkle, {ti(s("M11.017 2.814a1 1 0 0 1 1.966 0l1.051 5.558a2 2 0 0 0 1.594 1.594l5.558 1.051a1 1 0 0 1 0 "
                            "1.966l-5.558 1.051a2 2 0 0 0-1.594 1.594l-1.051 5.558a1 1 0 0 1-1.966 0l-1.051-5.558a2 2 "
                            "0 0 0-1.594-1.594l-5.558-1.051a1 1 0 0 1 0-1.966l5.558-1.051a2 2 0 0 0 1.594-1.594z")),
                       st(s("M20 2v4")), st(s("M22 4h-4")), st(circle_path(4, 20, 1.5))});
  set(Glyph::clock, {ti(disc9), st(s("M12 7v5l3.5 2"))});
  set(Glyph::calendar, {ti(rect_path(3, 4.5, 18, 16.5, 2.5)), st(s("M8 2.5v4")), st(s("M16 2.5v4")), st(s("M3 10h18"))});
  set(Glyph::list, {so(circle_path(4, 6, 1.4)), so(circle_path(4, 12, 1.4)), so(circle_path(4, 18, 1.4)),
                    st(s("M9 6h11")), st(s("M9 12h11")), st(s("M9 18h11"))});
  set(Glyph::menu, {st(s("M4 6h16")), st(s("M4 12h16")), st(s("M4 18h16"))});
  set(Glyph::note, {ti(s("M22 17a2 2 0 0 1-2 2H6.828a2 2 0 0 0-1.414.586l-2.202 2.202A.71.71 0 0 1 2 21.286V5a2 2 0 0 1 "
                         "2-2h16a2 2 0 0 1 2 2z")),
                    st(s("M7 8h8")), st(s("M7 12h10")), st(s("M7 16h5"))});
  set(Glyph::phone, {ti(s("M13.832 16.568a1 1 0 0 0 1.213-.303l.355-.465A2 2 0 0 1 17 15h3a2 2 0 0 1 2 2v3a2 2 0 0 1-2 "
                          "2A18 18 0 0 1 2 4a2 2 0 0 1 2-2h3a2 2 0 0 1 2 2v3a2 2 0 0 1-.8 1.6l-.468.351a1 1 0 0 0-.292 "
                          "1.233 14 14 0 0 0 6.392 6.384"))});
  set(Glyph::lock, {ti(rect_path(4, 11, 16, 10, 2.5)), st(s("M8 11V7.5a4 4 0 0 1 8 0V11"))});
  set(Glyph::banknote, {ti(rect_path(2, 6, 20, 12, 2)), st(circle_path(12, 12, 2.5)), so(circle_path(6, 12, 1.2)),
                        so(circle_path(18, 12, 1.2))});
  set(Glyph::card, {ti(rect_path(2, 5, 20, 14, 2.5)), st(s("M2 10h20")), st(s("M6 15h3"))});
  set(Glyph::wifi, {st(s("M2 8.82a15 15 0 0 1 20 0")), st(s("M5 12.859a10 10 0 0 1 14 0")),
                    st(s("M8.5 16.429a5 5 0 0 1 7 0")), so(circle_path(12, 19.5, 1.2))});
  set(Glyph::wifiOff, {st(s("M2 9a15 15 0 0 1 4-2.5M22 9a15 15 0 0 0-11-3M5.5 12.5a10 10 0 0 1 5-2.3M18.5 12.5a10 10 0 "
                            "0 0-2-1.4M9 16a5 5 0 0 1 6 0")),
                       so(circle_path(12, 19.5, 1.2)), st(s("m3 3 18 18"))});
  set(Glyph::pause, {ti(rect_path(6, 4, 4, 16, 1)), ti(rect_path(14, 4, 4, 16, 1))});
  set(Glyph::chef, {ti(s("M17 21a1 1 0 0 0 1-1v-5.35c0-.457.316-.844.727-1.041a4 4 0 0 0-2.134-7.589 5 5 0 0 0-9.186 0 "
                         "4 4 0 0 0-2.134 7.588c.411.198.727.585.727 1.041V20a1 1 0 0 0 1 1z")),
                    st(s("M6 17h12"))});
  set(Glyph::half, {st(disc85), so(s("M12 3.5a8.5 8.5 0 0 1 0 17z"))});
  set(Glyph::quarter, {st(disc85), so(s("M12 3.5a8.5 8.5 0 0 1 8.5 8.5H12z"))});
  set(Glyph::hollow, {da(disc85)});
  set(Glyph::full, {so(disc85)});
  set(Glyph::ring, {st(disc85)});
  set(Glyph::checkCircle, {ti(disc9), st(tick)});
  set(Glyph::xCircle, {ti(disc9), st(s("m15 9-6 6")), st(s("m9 9 6 6"))});
  set(Glyph::alertCircle, {ti(disc9), st(s("M12 7.5v5")), so(circle_path(12, 16.5, 1.3))});
  set(Glyph::alertTriangle, {ti(s("m21.73 18-8-14a2 2 0 0 0-3.48 0l-8 14A2 2 0 0 0 4 21h16a2 2 0 0 0 1.73-3")),
                             st(s("M12 9v4")), so(circle_path(12, 17, 1.3))});
  set(Glyph::squareCheck, {so(rect_path(3, 3, 18, 18, 5)), co(tick)});
  set(Glyph::square, {st(rect_path(3, 3, 18, 18, 5))});
  set(Glyph::radio, {st(disc9)});
  // The monogram: a V whose right arm ends in a dot.
  set(Glyph::mark, {st(s("M4.5 6 12 19.5 17 10.5")), so(circle_path(19, 6.5, 2))});
  // A glyph without a set() call leaves here with an empty list, which paint_glyph draws as
  // nothing and reports nowhere; the table test in glyphs_test.cpp is what notices it.
  return t;
}

}  // namespace

// Decides by position in the enum: undo (4) is at or below backspace (6) and flips, chevronUp (7)
// does not. A glyph inserted before backspace therefore becomes mirrored, and one that must not
// flip belongs after it.
bool glyph_mirrored(Glyph g) { return static_cast<int>(g) <= static_cast<int>(Glyph::backspace); }

// The index is not checked, so g has to be a real enumerator below kGlyphCount. The result points
// to a string literal and needs no freeing.
const char* glyph_name(Glyph g) { return kNames[static_cast<int>(g)]; }

// Compares whole names with case, so "wifi" does not match "wifiOff". Aliases such as "xmark" are
// not found here; VeltoGlyphIcon::setGlyph asks glyph_for_icon for those when this returns
// nothing.
std::optional<Glyph> glyph_from_name(QStringView name) {
  for (int i = 0; i < kGlyphCount; ++i) {
    // The Latin-1 view compares in place, so the scan allocates no string per name.
    if (name == QLatin1StringView(kNames[i])) return static_cast<Glyph>(i);
  }
  return std::nullopt;
}

// The reference stays valid until the process ends, and repeated calls give the same address. As
// in glyph_name, g is used as an index unchecked.
const std::vector<GlyphShape>& glyph_shapes(Glyph g) {
  // Threads that arrive during the first call wait until build has finished. The table is const,
  // so later reads need no lock.
  static const Table table = build();  // thread-safe one-time construction
  return table[static_cast<int>(g)];
}

// Starts at the leftmost point and goes round in two half circles, because an SVG arc whose start
// and end coincide draws nothing. For (12, 12, 8.5) it moves to (3.5, 12), runs through the bottom
// to (20.5, 12) and returns through the top.
QString circle_path(double cx, double cy, double r) {
  // The arc ends are relative, hence the plain 2r and -2r. Passing all five texts to one arg()
  // call fills the placeholders in a single pass, with %3 used for both radii of both arcs.
  return QStringLiteral("M%1 %2a%3 %3 0 1 0 %4 0a%3 %3 0 1 0 %5 0z")
      .arg(num(cx - r), num(cy), num(r), num(2 * r), num(-2 * r));
}

// Runs clockwise from the right end of the top-left corner. For (3, 3, 18, 18, 5) it starts at (8,
// 3), goes 8 right to (16, 3), rounds to (21, 8), and so on back to the start. r must not exceed
// half of w or h, or the straight sides turn negative and run backwards.
QString rect_path(double x, double y, double w, double h, double r) {
  // The part shared by the four corners: both radii, no rotation, the short arc, clockwise. Each
  // use appends its own end point, and the trailing space keeps that number apart from the flag.
  const QString a = QStringLiteral("a%1 %1 0 0 1 ").arg(num(r));
  // The corner ends follow the clockwise route: (r, r) at the top right, (-r, r) at the bottom
  // right, (-r, -r) at the bottom left and (r, -r) at the top left.
  return QStringLiteral("M") + num(x + r) + u' ' + num(y) + u'h' + num(w - 2 * r) + a + num(r) + u' ' + num(r) +
         u'v' + num(h - 2 * r) + a + num(-r) + u' ' + num(r) + u'h' + num(-(w - 2 * r)) + a + num(-r) + u' ' +
         num(-r) + u'v' + num(-(h - 2 * r)) + a + num(r) + u' ' + num(-r) + u'z';
}

}  // namespace velto::ui
