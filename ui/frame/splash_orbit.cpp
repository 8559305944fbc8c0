/*
 * Paints a ring and two dots scaled to the item's shorter side, and repaints when the colour
 * scheme flips.
 */
#include "frame/splash_orbit.h"

#include <QPainter>

#include <algorithm>

namespace velto::ui::frame {

SplashOrbit::SplashOrbit(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void SplashOrbit::set_dark(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  emit darkChanged();
  update();
}

void SplashOrbit::paint(QPainter* painter) {
  const double u = std::min(width(), height()) / 82.432;
  const QPointF c(width() / 2, height() / 2);
  const QColor ink = dark_ ? QColor(0xEF, 0xF3, 0xF4) : QColor(0x14, 0x18, 0x1E);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(ink, 5.4 * u));
  painter->setBrush(Qt::NoBrush);
  painter->drawEllipse(c, 28.1 * u, 28.1 * u);
  // The pen would otherwise stay on and widen each dot by half the ring's stroke.
  painter->setPen(Qt::NoPen);
  painter->setBrush(ink);
  painter->drawEllipse(c, 9.9 * u, 9.9 * u);
  painter->setBrush(QColor(0x0D, 0x62, 0x73));
  // Painter y grows downwards, so the negative offset puts this dot at the upper right.
  painter->drawEllipse(c + QPointF(19.8 * u, -19.9 * u), 6.6 * u, 6.6 * u);
}

}  // namespace velto::ui::frame
