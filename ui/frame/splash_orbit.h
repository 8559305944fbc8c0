// The splash's mark: a ring with a centre dot and an accent dot, drawn in a square. With u the
// square's shortest side / 82.432 and c its centre: the ring's stroke is 5.4u at radius 28.1u, the
// centre dot's radius 9.9u (both #EFF3F4 on a dark scheme, #14181E on a light one), the accent dot
// #0D6273 of radius 6.6u at c + (19.8u, -19.9u). It repaints only when `dark` changes (or its size).
#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace velto::ui::frame {

class SplashOrbit : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // True to draw the ring and centre dot light for a dark scheme; false draws them dark.
  Q_PROPERTY(bool dark READ dark WRITE set_dark NOTIFY darkChanged)
 public:
  explicit SplashOrbit(QQuickItem* parent = nullptr);
  bool dark() const { return dark_; }
  void set_dark(bool dark);
  void paint(QPainter* painter) override;

 signals:
  void darkChanged();

 private:
  bool dark_ = false;
};

}  // namespace velto::ui::frame
