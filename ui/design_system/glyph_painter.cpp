/*
 * Turns path texts into filled and stroked shapes, and cuts paths into dashes or prefixes.
 * paint_glyph parses each text, maps the path into device units through a process-wide cache
 * guarded by g_mapped_mutex, then paints in list order, so later shapes cover earlier ones.
 * Dashing goes through flatten, which replaces curves by short straight lines whose lengths can be
 * summed.
 */
#include "design_system/glyph_painter.h"

#include <QHash>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "design_system/path_parser.h"

namespace velto::ui {

namespace {

constexpr double kStroke = 2.5;
constexpr double kTintAlpha = 0.28;
constexpr int kCurveSteps = 32;

// One contour flattened to points, curves sampled finely enough for a 96-pixel icon.
std::vector<std::vector<QPointF>> flatten(const QPainterPath& path) {
  std::vector<std::vector<QPointF>> contours;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        contours.push_back({QPointF(e)});
        break;
      case QPainterPath::LineToElement:
        if (contours.empty()) contours.push_back({QPointF(0, 0)});
        contours.back().push_back(QPointF(e));
        break;
      case QPainterPath::CurveToElement: {
        if (contours.empty()) contours.push_back({QPointF(0, 0)});
        const QPointF p0 = contours.back().back();
        const QPointF c1(e), c2(path.elementAt(i + 1)), p3(path.elementAt(i + 2));
        for (int k = 1; k <= kCurveSteps; ++k) {
          const double t = double(k) / kCurveSteps, u = 1 - t;
          contours.back().push_back(u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3);
        }
        // A curve spans three elements: this one holds the first control point, the next two the
        // second control point and the end. The loop's own ++i takes the third step.
        i += 2;
        break;
      }
      case QPainterPath::CurveToDataElement:
        break;
    }
  }
  return contours;
}

// A path mapped into an area's device units: a flipped one is also moved by the area's width, so two
// areas of one scale but different widths map it apart (0 when it is not flipped).
struct MappedKey {
  QString text;
  double scale;
  bool flip;
  double flip_width;
  bool dashed;
  bool operator==(const MappedKey&) const = default;
};
size_t qHash(const MappedKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.text, k.scale, k.flip, k.flip_width, k.dashed);
}

std::mutex g_mapped_mutex;
// The caller must hold g_mapped_mutex for as long as it uses the reference.
QHash<MappedKey, QPainterPath>& mapped_cache() {
  static QHash<MappedKey, QPainterPath> c;
  return c;
}

}  // namespace

// Measures along the flattened contour and cuts pieces out by distance. With the defaults, a
// contour 10 long gives 0 to 4 and 7.5 to 10, the last cut short by min(11.5, 10). A contour of
// length 0 gives nothing, and period must be above 0 or the loop would not advance.
QPainterPath dash_path(const QPainterPath& path, double on, double period) {
  QPainterPath out;
  for (const auto& points : flatten(path)) {
    std::vector<double> at(points.size(), 0.0);  // distance from the contour's start
    for (std::size_t i = 1; i < points.size(); ++i) {
      const QPointF d = points[i] - points[i - 1];
      at[i] = at[i - 1] + std::hypot(d.x(), d.y());
    }
    const double length = at.back();
    // Finds the segment holding distance s and interpolates in it. It moves seg forward and never
    // back, so calls sharing one seg need growing distances. Repeated points make a span of 0,
    // hence the guard on the division.
    auto point_at = [&](double s, std::size_t& seg) {
      while (seg + 1 < points.size() && at[seg + 1] < s) ++seg;
      if (seg + 1 >= points.size()) return points.back();
      const double span = at[seg + 1] - at[seg];
      const double f = span > 0 ? (s - at[seg]) / span : 0.0;
      return points[seg] + f * (points[seg + 1] - points[seg]);
    };
    std::size_t seg = 0;
    for (double d = 0; d < length; d += period) {
      const double end = std::min(d + on, length);
      out.moveTo(point_at(d, seg));
      std::size_t k = seg;
      while (k + 1 < points.size() && at[k + 1] < end) out.lineTo(points[++k]);
      // A copy, because the next dash searches from seg and could not step back if on exceeded
      // period.
      std::size_t end_seg = seg;
      out.lineTo(point_at(end, end_seg));
    }
  }
  return out;
}

QPainterPath path_prefix(const QPainterPath& path, double fraction) {
  QPainterPath out;
  // Written as a negation so that NaN is refused along with zero and negatives.
  if (!(fraction > 0)) return out;
  for (const auto& points : flatten(path)) {
    QPainterPath contour(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) contour.lineTo(points[i]);
    // The infinite period ends the loop in dash_path after one piece. A fraction of 0.25 on a
    // contour 20 long keeps the first 5.
    out.addPath(dash_path(contour, std::min(fraction, 1.0) * contour.length(), std::numeric_limits<double>::infinity()));
  }
  return out;
}

void paint_glyph(QPainter& painter, const std::vector<GlyphShape>& shapes, QSizeF area, const GlyphPaint& paint) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Paths are mapped into device units rather than scaling the painter: the stroker flattens curves
  // in the units it is given, and 24-unit curves flattened there come out visibly polygonal.
  const double k = std::min(area.width(), area.height()) / 24.0;
  // The flip maps x to width - k * x: in a 96-pixel square k is 4, so x = 15 lands on 36 instead
  // of 60.
  const QTransform to_device = paint.flip ? QTransform(-k, 0, 0, k, area.width(), 0) : QTransform::fromScale(k, k);
  auto device = [&](const QString& text, const QPainterPath& path, bool dashed) {
    const MappedKey key{text, k, paint.flip, paint.flip ? area.width() : 0.0, dashed};
    // Held over lookup, clear and insert. The lambda returns the path by value, so a later clear
    // cannot take it from the painter.
    std::lock_guard lock(g_mapped_mutex);
    auto& cache = mapped_cache();
    if (auto it = cache.constFind(key); it != cache.cend()) return *it;
    if (cache.size() > 4096) cache.clear();  // sizes in use are few; this only bounds a pathological caller
    return *cache.insert(key, to_device.map(dashed ? dash_path(path) : path));
  };

  QPen stroke(paint.color, kStroke * k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  QColor tint = paint.color;
  tint.setAlphaF(tint.alphaF() * kTintAlpha);

  // The tints go down before the first stroke, so none of them covers a neighbouring outline.
  // Solid shapes are skipped because the second pass fills them in full colour.
  if (paint.duotone) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    for (const GlyphShape& shape : shapes) {
      if (!shape.tinted || shape.solid) continue;
      if (auto p = parse_svg_path(shape.path)) painter.drawPath(device(shape.path, *p, false));
    }
  }
  for (const GlyphShape& shape : shapes) {
    auto parsed = parse_svg_path(shape.path);
    if (!parsed) continue;  // the table holds valid texts only
    if (shape.solid) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(paint.color);
      painter.drawPath(device(shape.path, *parsed, false));
      continue;
    }
    painter.setBrush(Qt::NoBrush);
    if (shape.contrast && !shape.dashed) {
      QPen pen = stroke;
      pen.setColor(paint.contrast);
      painter.setPen(pen);
    } else {
      painter.setPen(stroke);
    }
    painter.drawPath(device(shape.path, *parsed, shape.dashed));
  }
  painter.restore();
}

}  // namespace velto::ui
