/*
 * Paints the status marks as pure functions of size, colours and progress values: no clock or
 * state lives here, so equal arguments give the same picture. Each painter saves the QPainter on
 * entry and restores it at its end, and the centred marks work in design units scaled to the item.
 * Later shapes cover earlier ones, so the drawing order is part of the design.
 */
#include "design_system/status_marks.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "design_system/colors.h"
#include "design_system/glyph_painter.h"
#include "design_system/motion.h"

namespace velto::ui {

namespace {

constexpr double kPi = std::numbers::pi;

// Replaces the colour's own alpha instead of multiplying it; a caller that wants to keep the
// original alpha has to factor it in.
QColor at_opacity(QColor c, double a) {
  c.setAlphaF(std::clamp(a, 0.0, 1.0));
  return c;
}

// Gives a at t = 0 and b at t = 1, alpha included. Nothing clamps t here, so it has to stay within
// 0..1.
QColor blend(const QColor& a, const QColor& b, double t) {
  const auto mix = [t](double x, double y) { return x + (y - x) * t; };
  return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                          float(mix(a.blueF(), b.blueF())), float(mix(a.alphaF(), b.alphaF())));
}

QPen round_pen(const QColor& c, double width) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// An arc of radius r about the origin from `start` sweeping `sweep` (both clockwise, y down).
QPainterPath arc(double r, double start, double sweep) {
  const QRectF box(-r, -r, 2 * r, 2 * r);
  const double deg = 180 / kPi;
  QPainterPath path;
  // Qt counts arc angles in degrees, counter-clockwise from three o'clock, hence the negated
  // signs: a start of -pi/2 becomes 90, twelve o'clock. Without the move, arcTo would first draw a
  // line from the origin.
  path.arcMoveTo(box, -start * deg);
  path.arcTo(box, -start * deg, -sweep * deg);
  return path;
}

void disc(QPainter& p, QPointF centre, double r, const QColor& c) {
  // Written as a negation so that NaN is skipped along with zero and negative radii.
  if (!(r > 0)) return;
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(centre, r, r);
}

void ring(QPainter& p, double r, double width, const QColor& c) {
  if (!(r > 0)) return;
  p.setPen(QPen(c, width));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(0, 0), r, r);
}

// A polyline through `points` (in units) drawn from its start to `fraction` of its length.
void polyline_to(QPainter& p, std::initializer_list<QPointF> points, double u, double fraction, const QPen& pen) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& pt : points) {
    if (first) path.moveTo(pt * u);
    else path.lineTo(pt * u);
    first = false;
  }
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path_prefix(path, fraction));
}

// seg(a, b, curve): 0 up to a, 1 from b, the curve of the fraction between.
double seg(double p, double a, double b, std::optional<Curve> curve = std::nullopt) {
  // The ends return before the curve is evaluated, so they are exactly 0 and 1 whatever the curve;
  // they also keep the division away from a zero span.
  if (p <= a) return 0;
  if (p >= b) return 1;
  const double x = (p - a) / (b - a);
  return curve ? curve_value(*curve, x) : x;
}

// The canvas in design units: origin at the centre, u pixels to the unit.
double begin(QPainter& p, double size, double grid) {
  // The caller must reach its own restore() to balance this save, so a painter must not return
  // early after calling begin.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.translate(size / 2, size / 2);
  return size / grid;
}

}  // namespace

void paint_sync_glyph(QPainter& p, double size, const SyncGlyphFrame& f) {
  const double u = begin(p, size, 56);
  const auto colour_of = [&](SyncState s) { return s == SyncState::offline ? f.warn : f.ok; };
  // With t at 1 only the current state's colour is left; syncing and online share one colour, so
  // the ring changes hue only to or from offline.
  const QColor ring_colour = blend(colour_of(f.previous), colour_of(f.state), f.t);
  if (f.state == SyncState::online) {
    // A full breath (b = 1) widens the halo from 17 to 17.85 units and lifts its opacity from 0.09
    // to 0.13.
    disc(p, {0, 0}, 17 * u * (1 + 0.05 * f.b), at_opacity(f.ok, (0.09 + 0.04 * f.b) * f.t));
  }
  p.setPen(round_pen(f.state == SyncState::offline ? at_opacity(ring_colour, 0.6) : ring_colour, 2.5 * u));
  p.setBrush(Qt::NoBrush);
  switch (f.state) {
    case SyncState::online: p.drawEllipse(QPointF(0, 0), 13 * u, 13 * u); break;
    // The start turns once from twelve o'clock as s goes 0 to 1, so a repeating spin wraps without
    // a jump.
    case SyncState::syncing: p.drawPath(arc(13 * u, 2 * kPi * f.s - kPi / 2, 4.444204241663609)); break;
    case SyncState::offline:
      // Dividing by the radius, 13, turns lengths along the ring into radians: a 4-unit dash
      // starts every 11 units.
      for (double start = -kPi / 2; start < 3 * kPi / 2; start += 11.0 / 13) p.drawPath(arc(13 * u, start, 4.0 / 13));
      break;
  }
  if (f.state == SyncState::online) {
    polyline_to(p, {{-6, 0.5}, {-1.5, 5}, {6.5, -4.5}}, u, f.t, round_pen(f.ok, 2.5 * u));
  } else if (f.state == SyncState::syncing) {
    // The dot pulses once per spin, between opacity 1 at s = 0.25 and 0.45 at s = 0.75.
    disc(p, {0, 0}, 4.5 * u, at_opacity(f.ok, (0.45 + 0.55 * (0.5 + 0.5 * std::sin(2 * kPi * f.s))) * f.t));
  } else {
    disc(p, {0, 0}, 4.5 * u, at_opacity(f.warn, f.t));
    // Scaling both ends by k makes the slash grow outwards from the centre.
    const double k = curve_value(Curve::overshoot, f.t);
    p.setPen(round_pen(f.warn, 3 * u));
    p.drawLine(QPointF(-13, 13) * u * k, QPointF(13, -13) * u * k);
  }
  p.restore();
}

void paint_settle_mark(QPainter& p, double size, double progress, const MarkColors& c) {
  const double u = begin(p, size, 120);
  // The whole mark swells by 4.5% and settles again: the peak is at q = 0.4, which is progress
  // 0.423 + 0.4 x 0.385 = 0.577.
  const double q = seg(progress, 0.423, 0.808);
  const double k = q < 0.4 ? 1 + 0.045 * curve_value(Curve::easeOut, q / 0.4)
                           : 1 + 0.045 * (1 - curve_value(Curve::easeOut, (q - 0.4) / 0.6));
  p.scale(k, k);
  if (const double f = seg(progress, 0, 0.115, Curve::easeOut); f > 0) ring(p, 46 * u, 5 * u, at_opacity(c.primary_soft, f));
  if (const double h = seg(progress, 0.423, 0.885, Curve::easeOut); h > 0 && h < 1) {
    ring(p, 46 * u * (0.9 + 0.5 * h), 1.5 * u, at_opacity(c.primary, 0.4 * (1 - h)));
  }
  if (const double d = seg(progress, 0.4, 0.746, Curve::overshoot); d > 0) disc(p, {0, 0}, 46 * u * d, c.primary);
  if (const double m = seg(progress, 0.038, 0.423, Curve::settleRing); m > 0) {
    p.setPen(round_pen(c.primary, 5 * u));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc(46 * u, -kPi / 2, 2 * kPi * m));
  }
  static constexpr double kSparkDelayMs[] = {0, 40, 10, 60, 20, 50, 0, 40};
  for (int i = 0; i < 8; ++i) {
    // Spark times are milliseconds of the 1300 that SettleMark's play clock runs, so the two must
    // change together. The latest spark runs from 620 to 1120 ms, progress 0.477 to 0.862, and is
    // gone before the mark finishes.
    const double start = (560 + kSparkDelayMs[i]) / 1300, length = 500.0 / 1300;
    const double e = curve_value(Curve::easeOut, std::clamp((progress - start) / length, 0.0, 1.0));
    if (!(e > 0 && e < 1)) continue;
    const double angle = i * kPi / 4 - kPi / 2, distance = 45 * u + 11 * u * e;
    // Fades in over the first quarter of the eased travel and out over the rest: e = 0.625 gives
    // 0.5.
    const double opacity = e < 0.25 ? e / 0.25 : 1 - (e - 0.25) / 0.75;
    disc(p, {distance * std::cos(angle), distance * std::sin(angle)}, (i % 2 == 0 ? 3 : 2.5) * u,
         at_opacity(i % 2 == 0 ? c.primary : c.success, opacity));
  }
  if (const double w = seg(progress, 0.477, 0.692, Curve::settleCheck); w > 0) {
    polyline_to(p, {{-20, 2}, {-6, 16}, {22, -14}}, u, w, round_pen(c.on_primary, 6.5 * u));
  }
  p.restore();
}

void paint_queued_mark(QPainter& p, double size, double enter, double loop, const MarkColors& c) {
  const double u = begin(p, size, 120);
  const double e = curve_value(Curve::overshoot, enter);
  // The sine makes w 0.5 at loop 0 and at loop 1, so the halo rests at the size it started with.
  const double w = 0.5 + 0.5 * std::sin(2 * kPi * loop);
  disc(p, {0, 0}, (52 + 4 * w) * u * std::clamp(e, 0.0, 1.0), at_opacity(c.warning, 0.1 + 0.05 * w));
  disc(p, {0, 0}, 46 * u * e, c.warning_soft);
  ring(p, 46 * u * e, 4 * u, c.warning);
  if (e >= 0.6) {
    const auto hand = [&](double angle, double length, double width) {
      p.setPen(round_pen(c.warning, width * u));
      p.drawLine(QPointF(0, 0), QPointF(std::cos(angle), std::sin(angle)) * length * u);
    };
    hand(2 * kPi * loop - kPi / 2, 30, 5);
    // The short hand moves a twelfth of the long hand's turn, from 0.72 of a circle to about
    // 0.803.
    hand(2 * kPi * (0.72 + loop / 12) - kPi / 2, 19, 6);
    disc(p, {0, 0}, 4.5 * u, c.warning);
  }
  p.restore();
}

void paint_brand_mark(QPainter& p, double size, double orbit, double pulse, const QColor& k) {
  const double u = begin(p, size, 120);
  // Runs 0, 1, 0 as pulse goes 0, 0.5, 1, so the satellite's dimming and the centre's swelling
  // both end where they began.
  const double v = 0.5 - 0.5 * std::cos(2 * kPi * pulse);
  ring(p, 44 * u, 10 * u, k);
  const double angle = 2 * kPi * orbit - kPi / 4;
  disc(p, QPointF(std::cos(angle), std::sin(angle)) * 44 * u,
       13 * u, at_opacity(QColor::fromRgba(satellite_for(k.rgba())), 1 - 0.45 * v));
  // The ripple is over at pulse 0.7, having widened from 16 to 34 units; the centre disc, painted
  // afterwards, covers its inner edge.
  if (const double r = curve_value(Curve::easeOut, std::clamp(pulse / 0.7, 0.0, 1.0)); r < 1) {
    ring(p, (16 + 18 * r) * u, 2 * u, at_opacity(k, 0.5 * (1 - r) * k.alphaF()));
  }
  disc(p, {0, 0}, 16 * u * (1 + 0.1 * v), k);
  p.restore();
}

void paint_avatar_ring(QPainter& p, QSizeF area, const QColor& color, bool dashed) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath oval;
  // The 2 px pen straddles the path, so insetting by 1 keeps the stroke's outer edge inside the
  // area.
  oval.addEllipse(QRectF(QPointF(0, 0), area).adjusted(1, 1, -1, -1));
  p.setPen(round_pen(color, 2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(dashed ? dash_path(oval, 5, 9) : oval);
  p.restore();
}

}  // namespace velto::ui
