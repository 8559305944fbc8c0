// Draws one glyph's shapes with QPainter: the 24-unit box scaled to the shortest side of the area,
// strokes 2.5 units wide with round caps and joins, the tint (the colour at alpha 0.28) under every
// stroke when duotone, solid shapes filled, dashed shapes as 4-on 3.5-off pieces per contour, and
// contrast shapes stroked in the contrast colour.
//
// Paths come from the parse cache; their device forms (scaled, flipped, dashed) are cached per size,
// so repainting an icon of the same size reuses them. Thread-safe.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QSizeF>

#include <vector>

#include "design_system/glyphs.h"

class QPainter;

namespace velto::ui {

struct GlyphPaint {
  QColor color;
  QColor contrast;
  bool duotone = false;
  bool flip = false;  // mirror horizontally about the area's centre
};

void paint_glyph(QPainter& painter, const std::vector<GlyphShape>& shapes, QSizeF area, const GlyphPaint& paint);

// The dashed form of `path`: pieces [d, min(d + on, length)) for d = 0, period, 2 x period, ... of
// every contour (the glyphs' dashes are 4 on in 7.5).
QPainterPath dash_path(const QPainterPath& path, double on = 4.0, double period = 7.5);
// The first `fraction` of each contour's length (a stroke drawn from its start that far).
QPainterPath path_prefix(const QPainterPath& path, double fraction);

}  // namespace velto::ui
