// A pill of a table's glyph, a chip or a corner badge, in one item: its shape filled with `color`
// (corners rounded by half its short side: a square one is a circle), inside a border of
// `borderWidth` in `borderColor` when it has one, and, when `glyph` names one, the glyph in
// `glyphColor` within `glyphRect` (in the item's own coordinates; a mirrored glyph flips in a
// right-to-left language). A text stands over it as a child item. One picture, not a Rectangle
// and an icon: a frame of the plan draws it once.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "design_system/glyphs.h"

namespace velto::ui::floor {

class FloorPill : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // The pill's fill.
  Q_PROPERTY(QColor color MEMBER color_ WRITE set_color NOTIFY changed)
  // The border's colour; a transparent one draws no border.
  Q_PROPERTY(QColor borderColor MEMBER border_color_ WRITE set_border_color NOTIFY changed)
  // The border's width in on-screen pixels, inside the pill's edge; 0 (unless set): none.
  Q_PROPERTY(double borderWidth MEMBER border_width_ WRITE set_border_width NOTIFY changed)
  // The glyph's name or icon name; "" (or an unknown name) draws none.
  Q_PROPERTY(QString glyph MEMBER glyph_name_ WRITE set_glyph NOTIFY changed)
  // The glyph's colour.
  Q_PROPERTY(QColor glyphColor MEMBER glyph_color_ WRITE set_glyph_color NOTIFY changed)
  // Where the glyph stands, in the item's own pixels, its width the glyph's size; empty: no glyph.
  Q_PROPERTY(QRectF glyphRect MEMBER glyph_rect_ WRITE set_glyph_rect NOTIFY changed)
 public:
  explicit FloorPill(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  void set_color(const QColor& v);
  void set_border_color(const QColor& v);
  void set_border_width(double v);
  void set_glyph(const QString& v);
  void set_glyph_color(const QColor& v);
  void set_glyph_rect(const QRectF& v);

 signals:
  void changed();

 protected:
  // A pill hidden on its own (a badge its table does not show) paints nothing, so a new zoom does
  // not draw the badges no one sees; it paints once it shows. One hidden with its table (out of the
  // plan's band) paints as ever, so the table comes into view already drawn.
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  QColor color_, border_color_, glyph_color_;
  double border_width_ = 0;
  QString glyph_name_;
  std::optional<Glyph> glyph_;
  QRectF glyph_rect_;
  bool skipped_ = false;  // hidden on its own when last asked to paint
};

}  // namespace velto::ui::floor
