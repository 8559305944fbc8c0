// A table's own drawing in one item, in this order: its chairs (`chairColor`), its shadow, its box
// filled with `fill` (corners rounded by `radius`, a round table's too), and its outline
// (`ringColor`, `strokeWidth`; dashed for a booking, hatched inside for a table that needs
// clearing). One item, not one a layer: a frame of the plan draws a table's picture once.
//
// The item stands `extent` beyond the table's box on every side (place it with that margin); the
// box fills the rest. The chairs follow the table's size in plan units and the plan's scale.
// The shadow, in `shadowColor` at 10 % under an occupied table and 5 % under a free one, falls 2k
// below the box, blurred 8k (k the plan's scale within 0.6..1.4); it is blurred once per size,
// corner, colour and strength and kept, one image for every table alike.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <algorithm>

namespace velto::ui::floor {

// The outline of a table in `rect`: the inscribed oval of a round one, else the rectangle with
// its corners rounded by `radius` (the table's and its halo's).
QPainterPath table_shape_path(const QRectF& rect, bool circle, double radius);

class FloorTable : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // The table's outline from the plan: "circle" seats the chairs round it; any other shape on its sides.
  Q_PROPERTY(QString shape MEMBER shape_ WRITE set_shape NOTIFY changed)
  // The chairs to draw, 1..12; outside that range no chairs are drawn.
  Q_PROPERTY(int seats MEMBER seats_ WRITE set_seats NOTIFY changed)
  // The table's size in plan units, and the plan's scale.
  Q_PROPERTY(double tableWidth MEMBER table_width_ WRITE set_table_width NOTIFY changed)
  // The table's height in plan units, as its width above.
  Q_PROPERTY(double tableHeight MEMBER table_height_ WRITE set_table_height NOTIFY changed)
  // The plan's scale: on-screen pixels per plan unit (1 at rest); the shadow follows it within 0.6..1.4.
  Q_PROPERTY(double planScale MEMBER scale_ WRITE set_scale NOTIFY changed)
  // The chairs' colour (the table's state colour, faded).
  Q_PROPERTY(QColor chairColor MEMBER chair_color_ WRITE set_chair_color NOTIFY changed)
  // The ink the shadow is tinted with, drawn at 10 % under an occupied table and 5 % under a free one.
  Q_PROPERTY(QColor shadowColor MEMBER shadow_color_ WRITE set_shadow_color NOTIFY changed)
  // A party is at the table (anything but free): the stronger shadow.
  Q_PROPERTY(bool occupied MEMBER occupied_ WRITE set_occupied NOTIFY changed)
  // The colour the table's box is filled with.
  Q_PROPERTY(QColor fill MEMBER fill_ WRITE set_fill NOTIFY changed)
  // The box's corner radius in on-screen pixels (8 unless set); a round table ignores it.
  Q_PROPERTY(double radius MEMBER radius_ WRITE set_radius NOTIFY changed)
  // A round table: its outline the box's inscribed oval.
  Q_PROPERTY(bool circle MEMBER circle_ WRITE set_circle NOTIFY changed)
  // The outline's colour.
  Q_PROPERTY(QColor ringColor MEMBER ring_color_ WRITE set_ring_color NOTIFY changed)
  // The outline's width in on-screen pixels (1.5 unless set).
  Q_PROPERTY(double strokeWidth MEMBER stroke_ WRITE set_stroke NOTIFY changed)
  // The outline drawn in dashes (a table held for a booking).
  Q_PROPERTY(bool dashed MEMBER dashed_ WRITE set_dashed NOTIFY changed)
  // Diagonal hatching inside the outline (a table that needs clearing).
  Q_PROPERTY(bool hatched MEMBER hatched_ WRITE set_hatched NOTIFY changed)
  // How far, in on-screen pixels, the item reaches beyond the table's box on each side: the chairs or the shadow.
  Q_PROPERTY(double extent READ extent NOTIFY changed)
  // How many chairs are drawn: the seats for a sized table with 1..12 of them, else 0.
  Q_PROPERTY(int chairCount READ chair_count NOTIFY changed)
 public:
  explicit FloorTable(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  // The shadow's k: the plan's scale within 0.6..1.4.
  double k() const { return std::clamp(scale_, 0.6, 1.4); }
  double extent() const;
  int chair_count() const;
  // How many times the shadow took a new image (a new size, colour...; a kept one is not).
  int blurs() const { return blurs_; }
  void set_shape(const QString& v);
  void set_seats(int v);
  void set_table_width(double v);
  void set_table_height(double v);
  void set_scale(double v);
  void set_chair_color(const QColor& v);
  void set_shadow_color(const QColor& v);
  void set_occupied(bool v);
  void set_fill(const QColor& v);
  void set_radius(double v);
  void set_circle(bool v);
  void set_ring_color(const QColor& v);
  void set_stroke(double v);
  void set_dashed(bool v);
  void set_hatched(bool v);

 signals:
  void changed();

 private:
  double chair_extent() const;
  double shadow_extent() const { return 2 * k() + 2.5 * 8 * k(); }
  void paint_chairs(QPainter* painter) const;
  void paint_shadow(QPainter* painter, const QSizeF& box);
  void paint_ring(QPainter* painter, const QSizeF& box) const;

  QString shape_;
  int seats_ = 0;
  double table_width_ = 0, table_height_ = 0, scale_ = 1;
  QColor chair_color_, shadow_color_, fill_, ring_color_;
  double radius_ = 8, stroke_ = 1.5;
  bool occupied_ = false, circle_ = false, dashed_ = false, hatched_ = false;
  QImage shadow_;
  QString shadow_key_;
  int blurs_ = 0;
};

}  // namespace velto::ui::floor
