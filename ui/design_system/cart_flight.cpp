/*
 * Computes the height, position and fade of a dot moving in an arc between two points.
 */
#include "design_system/cart_flight.h"

#include <QLineF>

#include <algorithm>

#include "design_system/motion.h"

namespace velto::ui {

double flight_arc_height(QPointF from, QPointF to) { return std::max(40.0, 0.22 * QLineF(from, to).length()); }

QPointF flight_dot_centre(QPointF from, QPointF to, double h, double v) {
  // The lift is subtracted because y grows downwards; it peaks at h when v = 0.5.
  return {from.x() + (to.x() - from.x()) * curve_value(Curve::flightX, v),
          from.y() + (to.y() - from.y()) * v - h * 4 * v * (1 - v)};
}

double flight_dot_opacity(double v) { return v < 0.85 ? 1.0 : std::clamp((1 - v) / 0.15, 0.0, 1.0); }

}  // namespace velto::ui
