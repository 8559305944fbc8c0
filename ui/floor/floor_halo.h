// A table's halo on the plan: the selection ring, a move target's glow and ring, the breathing glow
// of ready food, apart from the table (floor_table.h) so that the halo's pulse moves its opacity
// alone. It stands over the table's box, reaching `extent` beyond it on every side (place it with
// that margin); sizes are on-screen pixels, the plan's units times its scale. The glow is blurred
// once per size, corner, spread, colour and mode (the kit's shadow blur) and kept, one image for
// every table alike; a pulse animates the item's opacity, never the blur.
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velto::ui::floor {

class FloorHalo : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // "ring" (selected, or the party's own table in a move), "target" (can take the party: glow and
  // ring), "ready" (breathing glow); "" draws nothing.
  Q_PROPERTY(QString mode MEMBER mode_ WRITE set_mode NOTIFY changed)
  // The halo's colour: the ring's, and the glow's tint.
  Q_PROPERTY(QColor color MEMBER color_ WRITE set_color NOTIFY changed)
  // How far, in on-screen pixels, the ring stands out from the table's box (6 unless set); a target's
  // glow reaches 1.4 times it.
  Q_PROPERTY(double spread MEMBER spread_ WRITE set_spread NOTIFY changed)
  // The table's corner radius in on-screen pixels (8 unless set); the ring's corners round by it plus the spread.
  Q_PROPERTY(double radius MEMBER radius_ WRITE set_radius NOTIFY changed)
  // A round table: the ring and glow follow the box's inscribed oval.
  Q_PROPERTY(bool circle MEMBER circle_ WRITE set_circle NOTIFY changed)
  // The ring's width in on-screen pixels (2 unless set); a target's ring is drawn at 0.6 of it.
  Q_PROPERTY(double strokeWidth MEMBER stroke_ WRITE set_stroke NOTIFY changed)
  // How far, in on-screen pixels, the item reaches beyond the table's box on each side: three spreads and 2.
  Q_PROPERTY(double extent READ extent NOTIFY changed)
 public:
  explicit FloorHalo(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  double extent() const { return 3 * spread_ + 2; }
  // How many times the glow took a new image (a new size, colour...; a kept one is not).
  int blurs() const { return blurs_; }
  void set_mode(const QString& v);
  void set_color(const QColor& v);
  void set_spread(double v);
  void set_radius(double v);
  void set_circle(bool v);
  void set_stroke(double v);

 signals:
  void changed();

 private:
  QString mode_;
  QColor color_;
  double spread_ = 6, radius_ = 8, stroke_ = 2;
  bool circle_ = false;
  QImage glow_;
  QString glow_key_;
  int blurs_ = 0;
};

}  // namespace velto::ui::floor
