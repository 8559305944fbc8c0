// A menu tile's placeholder art without a picture: a wash of the category colour from the top
// start corner to the bottom end one, and a ring of it half out past the bottom end corner, inside
// a rounded box. The picture is painted once for each look (colours, size, direction, corner) and
// shared by every tile that shows it; a tile made while the grid scrolls only places it.
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velto::ui::order {

struct TileWashLook {
  QColor from, to, ring;
  bool mirrored = false;
  double radius = 0;
  double width = 0, height = 0;  // the box, in logical pixels
  double pixel_ratio = 1;
};
// The picture of a look: the box's size rounded to whole pixels (times the pixel ratio), the wash
// clipped to the rounded box as wide and high as the tile's, the ring 0.9 x the smaller side
// across with a 2-pixel line, its centre 0.35 x its diameter less its radius past the bottom end.
QImage paint_tile_wash(const TileWashLook& look);

class TileWash : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // The wash's colour at the top start corner.
  Q_PROPERTY(QColor from READ from WRITE setFrom NOTIFY lookChanged)
  // The wash's colour at the bottom end corner.
  Q_PROPERTY(QColor to READ to WRITE setTo NOTIFY lookChanged)
  // The colour of the ring's 2-pixel line.
  Q_PROPERTY(QColor ring READ ring WRITE setRing NOTIFY lookChanged)
  // A right-to-left layout: start and end swap, so the wash runs from the top right.
  Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY lookChanged)
  // The box's corner radius in logical pixels (0 unless set: square corners).
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY lookChanged)
 public:
  explicit TileWash(QQuickItem* parent = nullptr);

  QColor from() const { return look_.from; }
  QColor to() const { return look_.to; }
  QColor ring() const { return look_.ring; }
  bool mirrored() const { return look_.mirrored; }
  double radius() const { return look_.radius; }
  void setFrom(const QColor& c);
  void setTo(const QColor& c);
  void setRing(const QColor& c);
  void setMirrored(bool m);
  void setRadius(double r);

 signals:
  void lookChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
  void geometryChange(const QRectF& now, const QRectF& before) override;

 private:
  void changed();
  TileWashLook look_;
  bool dirty_ = true;
};

}  // namespace velto::ui::order
