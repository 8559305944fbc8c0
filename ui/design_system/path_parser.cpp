/*
 * Turns path text into a painter path in two steps: the text is cut into letters and numbers, then
 * a loop reads each command with its arguments and draws it. The loop carries the current point,
 * the subpath's start and the last cubic control point from one command to the next. Arcs are
 * rewritten as cubic curves. The cached entry point wraps the plain parser and stores successful
 * results under a mutex.
 */
#include "design_system/path_parser.h"

#include <QHash>
#include <QPointF>

#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

namespace velto::ui {

namespace {

// `letter` has meaning only when `is_command` is true, `number` only when it is false.
struct Token {
  bool is_command = false;
  char16_t letter = 0;
  double number = 0;
};

bool is_digit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
bool is_letter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Never fails: unknown letters become tokens too and are refused by the parser. "1e5" gives 1, the
// letter e and 5.
std::vector<Token> tokenize(QStringView text) {
  std::vector<Token> out;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    const QChar c = text[i];
    if (is_letter(c)) {
      out.push_back({true, c.unicode(), 0});
      ++i;
      continue;
    }
    qsizetype j = i;
    // A minus belongs to the number only if digits, or a point and a digit, follow; otherwise it
    // is skipped as a separator.
    if (c == u'-') ++j;
    bool matched = false;
    if (j < n && is_digit(text[j])) {
      while (j < n && is_digit(text[j])) ++j;
      if (j < n && text[j] == u'.') {
        ++j;
        while (j < n && is_digit(text[j])) ++j;
      }
      matched = true;
    } else if (j + 1 < n && text[j] == u'.' && is_digit(text[j + 1])) {
      ++j;
      while (j < n && is_digit(text[j])) ++j;
      matched = true;
    }
    if (!matched) {
      ++i;  // blanks, commas, plus signs, a lone minus: separators
      continue;
    }
    out.push_back({false, 0, text.sliced(i, j - i).toDouble()});
    i = j;
  }
  return out;
}

// Zero is a valid count, so -1 marks an unknown letter.
int argument_count(char16_t upper) {
  switch (upper) {
    case u'M': case u'L': return 2;
    case u'H': case u'V': return 1;
    case u'C': return 6;
    case u'S': case u'Q': return 4;
    case u'A': return 7;
    case u'Z': return 0;
    default: return -1;
  }
}

QString unsupported(QStringView letter, QStringView text) {
  return QStringLiteral("unsupported path command ") + letter.toString() + QStringLiteral(" in \"") +
         text.toString() + QStringLiteral("\"");
}

// SVG's endpoint arc as cubic segments of at most 90 degrees.
void arc_to(QPainterPath& path, QPointF from, double rx, double ry, double rotation_deg, bool large,
            bool sweep, QPointF to) {
  if (from == to) return;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry)) {
    path.lineTo(to);
    return;
  }
  const double phi = rotation_deg * std::numbers::pi / 180.0;
  const double cos_phi = std::cos(phi);
  const double sin_phi = std::sin(phi);
  const double dx2 = (from.x() - to.x()) / 2.0;
  const double dy2 = (from.y() - to.y()) / 2.0;
  // Half the chord, turned into the ellipse's own axes: there the start is (x1p, y1p) and the end
  // its negative.
  const double x1p = cos_phi * dx2 + sin_phi * dy2;
  const double y1p = -sin_phi * dx2 + cos_phi * dy2;
  // Radii too small to span the ends grow just enough.
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  // From (0, 0) to (10, 0) with radii 1, lambda is 25, so both radii grow by 5 and the arc becomes
  // a half circle.
  if (lambda > 1) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const double rx2 = rx * rx;
  const double ry2 = ry * ry;
  const double num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
  const double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
  // After the radii have grown, the quotient should be zero, but rounding can push it just below,
  // where the square root would be NaN.
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
  // Two ellipses of these radii pass through both ends; the sign picks the centre that suits the
  // two flags.
  if (large == sweep) coef = -coef;
  const double cxp = coef * (rx * y1p / ry);
  const double cyp = coef * -(ry * x1p / rx);
  const double cx = cos_phi * cxp - sin_phi * cyp + (from.x() + to.x()) / 2.0;
  const double cy = sin_phi * cxp + cos_phi * cyp + (from.y() + to.y()) / 2.0;

  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double ux = (x1p - cxp) / rx;
  const double uy = (y1p - cyp) / ry;
  const double vx = (-x1p - cxp) / rx;
  const double vy = (-y1p - cyp) / ry;
  const double theta1 = angle(1, 0, ux, uy);
  double delta = angle(ux, uy, vx, vy);
  // The angle comes back between -180 and 180 degrees and is moved to the side the sweep flag asks
  // for: -90 with sweep set becomes 270.
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;

  // The small subtraction keeps a quarter turn that rounding left slightly over 90 degrees in one
  // piece; the minimum of 1 avoids dividing by zero below.
  const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)));
  const double step = delta / segments;
  // Length of the control handles relative to the derivative, about 0.5523 for a quarter turn. It
  // takes the sign of `step`, so the handles follow the direction of travel.
  const double k = 4.0 / 3.0 * std::tan(step / 4.0);
  auto point = [&](double t) {
    const double x = rx * std::cos(t);
    const double y = ry * std::sin(t);
    return QPointF(cos_phi * x - sin_phi * y + cx, sin_phi * x + cos_phi * y + cy);
  };
  auto derivative = [&](double t) {
    const double x = -rx * std::sin(t);
    const double y = ry * std::cos(t);
    return QPointF(cos_phi * x - sin_phi * y, sin_phi * x + cos_phi * y);
  };
  double t = theta1;
  for (int i = 0; i < segments; ++i) {
    const double t2 = t + step;
    const QPointF p1 = point(t) + k * derivative(t);
    const QPointF p2 = point(t2) - k * derivative(t2);
    // The last piece ends exactly on `to`, so rounding cannot part the path from the point the
    // caller continues from.
    const QPointF p3 = i + 1 == segments ? to : point(t2);
    path.cubicTo(p1, p2, p3);
    t = t2;
  }
}

}  // namespace

std::expected<QPainterPath, QString> parse_path_uncached(QStringView text) {
  const std::vector<Token> tokens = tokenize(text);
  QPainterPath path;
  QPointF current(0, 0);
  QPointF start(0, 0);
  std::optional<QPointF> last_cubic;
  char16_t previous = 0;
  bool reopen = false;
  std::size_t i = 0;
  // Room for the longest argument list, the arc's seven; a command with more needs a larger array.
  double a[7];
  while (i < tokens.size()) {
    char16_t command;
    if (tokens[i].is_command) {
      command = tokens[i].letter;
      ++i;
      if (argument_count(QChar(command).toUpper().unicode()) < 0) return std::unexpected(unsupported(QStringView(&command, 1), text));
    } else {
      if (previous == 0) return std::unexpected(unsupported(u"", text));
      // Z takes no arguments, so repeating it would never consume the number and the loop would
      // not end.
      if (previous == u'Z' || previous == u'z') return std::unexpected(unsupported(QStringView(&previous, 1), text));
      // Further pairs after a move are lines, so "M0 0 5 5" draws a line to (5, 5).
      command = previous == u'M' ? u'L' : previous == u'm' ? u'l' : previous;
    }
    const char16_t upper = QChar(command).toUpper().unicode();
    const bool relative = command != upper;
    const int count = argument_count(upper);
    for (int k = 0; k < count; ++k) {
      if (i >= tokens.size() || tokens[i].is_command) {
        return std::unexpected(QStringLiteral("expected a number for path command ") + QChar(command) +
                               QStringLiteral(" in \"") + text.toString() + QStringLiteral("\""));
      }
      a[k] = tokens[i++].number;
    }
    // The offset is fixed before the command changes `current`, so control points and end of a
    // relative curve all count from where the command began.
    const double ox = relative ? current.x() : 0;
    const double oy = relative ? current.y() : 0;
    std::optional<QPointF> next_cubic;
    if (reopen && upper != u'M' && upper != u'Z') {
      path.moveTo(current);  // a drawing command after Z starts its subpath at the closed one's start
      reopen = false;
    }
    switch (upper) {
      case u'M':
        current = start = QPointF(a[0] + ox, a[1] + oy);
        path.moveTo(current);
        reopen = false;
        break;
      case u'L':
        current = QPointF(a[0] + ox, a[1] + oy);
        path.lineTo(current);
        break;
      case u'H':
        current.setX(a[0] + ox);
        path.lineTo(current);
        break;
      case u'V':
        current.setY(a[0] + oy);
        path.lineTo(current);
        break;
      case u'C': {
        const QPointF c1(a[0] + ox, a[1] + oy), c2(a[2] + ox, a[3] + oy), end(a[4] + ox, a[5] + oy);
        path.cubicTo(c1, c2, end);
        next_cubic = c2;
        current = end;
        break;
      }
      case u'S': {
        // The previous control point is mirrored through the current point: (5, 10) about (10, 10)
        // gives (15, 10).
        const QPointF c1 = last_cubic ? 2 * current - *last_cubic : current;
        const QPointF c2(a[0] + ox, a[1] + oy), end(a[2] + ox, a[3] + oy);
        path.cubicTo(c1, c2, end);
        next_cubic = c2;
        current = end;
        break;
      }
      case u'Q': {
        const QPointF c(a[0] + ox, a[1] + oy), end(a[2] + ox, a[3] + oy);
        // `next_cubic` stays empty, so an S after this curve does not mirror its control point.
        path.quadTo(c, end);
        current = end;
        break;
      }
      case u'A': {
        const QPointF end(a[5] + ox, a[6] + oy);
        // The flags are ordinary number tokens: any nonzero value counts as set, and the two need
        // a separator between them.
        arc_to(path, current, a[0], a[1], a[2], a[3] != 0, a[4] != 0, end);
        current = end;
        break;
      }
      case u'Z':
        path.closeSubpath();
        // A relative command after Z therefore counts from the start of the closed subpath.
        current = start;
        reopen = true;
        break;
    }
    // Assigned after every command, so anything but C or S clears the point to mirror.
    last_cubic = next_cubic;
    previous = command;
  }
  return path;
}

namespace {
std::mutex g_cache_mutex;
QHash<QString, QPainterPath>& cache() {
  static QHash<QString, QPainterPath> c;
  return c;
}
}  // namespace

std::expected<QPainterPath, QString> parse_svg_path(const QString& text) {
  {
    std::lock_guard lock(g_cache_mutex);
    if (auto it = cache().constFind(text); it != cache().cend()) return *it;
  }
  // Parsed without holding the lock, so a long text does not hold up other threads; two of them
  // may parse the same text at once.
  auto parsed = parse_path_uncached(text);
  if (!parsed) return parsed;
  std::lock_guard lock(g_cache_mutex);
  return *cache().insert(text, *parsed);  // put-if-absent: a racing insert stores the same path
}

qsizetype path_cache_size() {
  std::lock_guard lock(g_cache_mutex);
  return cache().size();
}

}  // namespace velto::ui
