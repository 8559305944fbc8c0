// The built-in glyph set: 69 outline icons drawn from path texts in a 24 x 24 unit box.
//
// Each glyph is an ordered list of shapes; a shape is a path text with four flags (solid: filled;
// tinted: receives the tint fill when drawn duotone; dashed: stroked as 4-on 3.5-off dashes;
// contrast: stroked in the contrast colour). The table is built once, on first use, and lives for
// the process; `glyph_shapes` returns the same list object every time. Thread-safe.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace velto::ui {

enum class Glyph {
  chevronBack, chevronForward, arrowUpEnd, arrowDownStart, undo, signOut, backspace, chevronUp,
  chevronDown, arrowUp, arrowDown, move, close, check, plus, minus, search, more, refresh, edit, trash,
  printer, camera, scan, split, percent, bag, grid, inbox, wallet, receipt, user, users, table, flame,
  bike, bookmark, settings, globe, bell, tag, star, sparkle, clock, calendar, list, menu, note, phone,
  lock, banknote, card, wifi, wifiOff, pause, chef, half, quarter, hollow, full, ring, checkCircle,
  xCircle, alertCircle, alertTriangle, squareCheck, square, radio, mark,
};
inline constexpr int kGlyphCount = 69;

struct GlyphShape {
  QString path;
  bool solid = false;
  bool tinted = false;
  bool dashed = false;
  bool contrast = false;
};

// True for the seven glyphs flipped in right-to-left layouts (the first seven).
bool glyph_mirrored(Glyph g);

const char* glyph_name(Glyph g);
std::optional<Glyph> glyph_from_name(QStringView name);

const std::vector<GlyphShape>& glyph_shapes(Glyph g);

// The path text generators of the table: a circle as two relative arcs, and a rounded rectangle.
QString circle_path(double cx, double cy, double r);
QString rect_path(double x, double y, double w, double h, double r);

}  // namespace velto::ui
