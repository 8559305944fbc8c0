// The plan's dot grid: a dot of radius 1.1 every `step` pixels from (`originX`, `originY`); none
// while the dots would stand closer than 8. A grid may be drawn in tiles, each the part of a grid
// of `fullWidth` x `fullHeight` that starts at (`tileX`, `tileY`): the tiles side by side draw the
// same dots as the whole. While `moving` (a zoom under way, every frame a new step) each dot is a
// copy of a picture of the dot drawn once for its place within a pixel to the nearest quarter, at
// a fraction of the cost of drawing each dot; at rest each dot is drawn where it stands.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace velto::ui::floor {

class FloorGrid : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // A zoom is under way: the dots are stamped from pictures kept to the nearest quarter pixel.
  Q_PROPERTY(bool moving MEMBER moving_ WRITE set_moving NOTIFY changed)
  // Pixels between dots (50 unless set); below 8 no dot is drawn.
  Q_PROPERTY(double step MEMBER step_ WRITE set_step NOTIFY changed)
  // Where the whole grid's dots start across, in pixels; dots repeat every step from it.
  Q_PROPERTY(double originX MEMBER origin_x_ WRITE set_origin_x NOTIFY changed)
  // Where the whole grid's dots start down, in pixels; dots repeat every step from it.
  Q_PROPERTY(double originY MEMBER origin_y_ WRITE set_origin_y NOTIFY changed)
  // The dots' colour.
  Q_PROPERTY(QColor color MEMBER color_ WRITE set_color NOTIFY changed)
  // Where this tile starts across within the whole grid, in pixels; 0 for a grid drawn whole.
  Q_PROPERTY(double tileX MEMBER tile_x_ WRITE set_tile_x NOTIFY changed)
  // Where this tile starts down within the whole grid, in pixels; 0 for a grid drawn whole.
  Q_PROPERTY(double tileY MEMBER tile_y_ WRITE set_tile_y NOTIFY changed)
  // The whole grid's size; 0: the item's own.
  Q_PROPERTY(double fullWidth MEMBER full_w_ WRITE set_full_width NOTIFY changed)
  // The whole grid's height; 0: the item's own.
  Q_PROPERTY(double fullHeight MEMBER full_h_ WRITE set_full_height NOTIFY changed)
 public:
  explicit FloorGrid(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  void set_step(double v);
  void set_origin_x(double v);
  void set_origin_y(double v);
  void set_color(const QColor& v);
  void set_tile_x(double v);
  void set_tile_y(double v);
  void set_full_width(double v);
  void set_full_height(double v);
  void set_moving(bool v);

 signals:
  void changed();

 private:
  double step_ = 50, origin_x_ = 0, origin_y_ = 0;
  double tile_x_ = 0, tile_y_ = 0, full_w_ = 0, full_h_ = 0;
  QColor color_;
  bool moving_ = false;
};

}  // namespace velto::ui::floor
