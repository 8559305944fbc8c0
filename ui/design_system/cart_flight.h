// The cart flight's path: a dot leaves the point an item was picked at, rises in an arc and lands
// on the cart (450 ms), fading over its last 15 %. Under reduced motion a pale disc swells and fades
// on the cart instead (150 ms). Pure; `CartFlight` hands the same functions to QML.
#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velto::ui {

// The arc's height: 40, or 0.22 of the straight distance when that is more.
double flight_arc_height(QPointF from, QPointF to);
// The dot's centre at raw clock value v: x eased along cubic (0.3, 0.5, 0.5, 1), y straight, lifted
// by h x 4v(1 - v).
QPointF flight_dot_centre(QPointF from, QPointF to, double h, double v);
// 1 until v = 0.85, then down to 0 at v = 1.
double flight_dot_opacity(double v);

class CartFlight : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  Q_INVOKABLE double arcHeight(QPointF from, QPointF to) const { return flight_arc_height(from, to); }
  Q_INVOKABLE QPointF dotCentre(QPointF from, QPointF to, double h, double v) const {
    return flight_dot_centre(from, to, h, v);
  }
  Q_INVOKABLE double dotOpacity(double v) const { return flight_dot_opacity(v); }
};

}  // namespace velto::ui
