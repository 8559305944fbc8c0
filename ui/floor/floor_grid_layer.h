// The dot grid over its whole size, in `tileSize` tiles of FloorGrid, only those that meet `view`
// (in this item's coordinates) made: a pan or a new zoom touches the tiles that come into view or
// leave it, and a new step repaints only the tiles made.
#pragma once

#include <QColor>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <utility>

namespace velto::ui::floor {

class FloorGrid;

class FloorGridLayer : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // Pixels between dots (50 unless set); below 8 no dot is drawn.
  Q_PROPERTY(double step MEMBER step_ WRITE set_step NOTIFY changed)
  // Where the grid's dots start across, in pixels of this item.
  Q_PROPERTY(double originX MEMBER origin_x_ WRITE set_origin_x NOTIFY changed)
  // Where the grid's dots start down, in pixels of this item.
  Q_PROPERTY(double originY MEMBER origin_y_ WRITE set_origin_y NOTIFY changed)
  // The dots' colour.
  Q_PROPERTY(QColor color MEMBER color_ WRITE set_color NOTIFY changed)
  // Each tile's side in pixels (256 unless set); 0 makes no tiles.
  Q_PROPERTY(double tileSize MEMBER tile_ WRITE set_tile_size NOTIFY changed)
  // The part of the grid on screen, in this item's coordinates; only tiles that meet it are made.
  Q_PROPERTY(QRectF view MEMBER view_ WRITE set_view NOTIFY changed)
  // The tiles' `moving`.
  Q_PROPERTY(bool moving MEMBER moving_ WRITE set_moving NOTIFY changed)
  // How many tiles are made now.
  Q_PROPERTY(int tileCount READ tile_count NOTIFY changed)
 public:
  explicit FloorGridLayer(QQuickItem* parent = nullptr);
  void set_step(double v);
  void set_origin_x(double v);
  void set_origin_y(double v);
  void set_color(const QColor& v);
  void set_tile_size(double v);
  void set_view(const QRectF& v);
  void set_moving(bool v);
  int tile_count() const { return static_cast<int>(tiles_.size()); }

 signals:
  void changed();

 protected:
  void geometryChange(const QRectF& now, const QRectF& before) override;
  void componentComplete() override;

 private:
  void place();

  double step_ = 50, origin_x_ = 0, origin_y_ = 0, tile_ = 256;
  QColor color_;
  QRectF view_;
  bool moving_ = false;
  std::map<std::pair<int, int>, FloorGrid*> tiles_;  // by column and row
};

}  // namespace velto::ui::floor
