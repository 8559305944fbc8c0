// The drawn layers of a table on the plan and the plan's dot grid: the table (floor_table.h), its
// halo (floor_halo.h), the pills of its chips and badges (floor_pill.h), the grid (floor_grid.h) and
// its tiles (floor_grid_layer.h).
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "design_system/glyph_icon.h"
#include "design_system/icon_names.h"
#include "design_system/shadow.h"
#include "floor/floor_grid.h"
#include "floor/floor_grid_layer.h"
#include "floor/floor_halo.h"
#include "floor/floor_pill.h"
#include "floor/floor_table.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "floor/floor_rules.h"

namespace velto::ui::floor {

QPainterPath table_shape_path(const QRectF& rect, bool circle, double radius) {
  QPainterPath path;
  if (circle) {
    path.addEllipse(rect);
  } else {
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
  }
  return path;
}

namespace {

// The tinted blurs of the tables' shadows and glows, shared by every table of one size, corner and
// colour: a floor of a few table sizes blurs and tints a few images at a new zoom, not one a table.
// The most recently used images are kept.
QImage kept_tinted(const QString& key, const std::function<QImage()>& make) {
  static std::mutex mutex;
  static std::vector<std::pair<QString, QImage>> kept;  // GUARDED_BY(mutex), most recent first
  constexpr std::size_t kKept = 48;
  {
    std::lock_guard lock(mutex);
    const auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& e) { return e.first == key; });
    if (it != kept.end()) {
      std::rotate(kept.begin(), it, it + 1);
      return kept.front().second;
    }
  }
  QImage image = make();
  std::lock_guard lock(mutex);
  kept.insert(kept.begin(), {key, image});
  if (kept.size() > kKept) kept.pop_back();
  return image;
}

// `image` with its colour replaced by `color`, its alpha kept.
QImage tinted(QImage image, const QColor& color) {
  QPainter tint(&image);
  tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
  tint.fillRect(image.rect(), QColor(color.red(), color.green(), color.blue()));
  return image;
}

}  // namespace

// --- table ---

// A property's setter: nothing when the value is the same, else the value, its signal and a repaint.
#define VELTO_SETTER(Class, name, type, member) \
  void Class::name(type v) {                      \
    if (member == v) return;                      \
    member = v;                                   \
    emit changed();                               \
    update();                                     \
  }

FloorTable::FloorTable(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

VELTO_SETTER(FloorTable, set_shape, const QString&, shape_)
VELTO_SETTER(FloorTable, set_seats, int, seats_)
VELTO_SETTER(FloorTable, set_table_width, double, table_width_)
VELTO_SETTER(FloorTable, set_table_height, double, table_height_)
VELTO_SETTER(FloorTable, set_scale, double, scale_)
VELTO_SETTER(FloorTable, set_chair_color, const QColor&, chair_color_)
VELTO_SETTER(FloorTable, set_shadow_color, const QColor&, shadow_color_)
VELTO_SETTER(FloorTable, set_occupied, bool, occupied_)
VELTO_SETTER(FloorTable, set_fill, const QColor&, fill_)
VELTO_SETTER(FloorTable, set_radius, double, radius_)
VELTO_SETTER(FloorTable, set_circle, bool, circle_)
VELTO_SETTER(FloorTable, set_ring_color, const QColor&, ring_color_)
VELTO_SETTER(FloorTable, set_stroke, double, stroke_)
VELTO_SETTER(FloorTable, set_dashed, bool, dashed_)
VELTO_SETTER(FloorTable, set_hatched, bool, hatched_)

double FloorTable::chair_extent() const {
  const SeatMetrics m = seat_metrics(table_width_, table_height_);
  return (m.gap + m.depth) * scale_ + 2;
}

double FloorTable::extent() const { return std::max(chair_extent(), shadow_extent()); }

int FloorTable::chair_count() const {
  return static_cast<int>(seat_slots(shape_, seats_, table_width_, table_height_).size());
}

void FloorTable::paint(QPainter* painter) {
  const double e = extent();
  const QSizeF box(width() - 2 * e, height() - 2 * e);
  painter->setRenderHint(QPainter::Antialiasing);
  // From here on the box's top left corner is the origin.
  painter->translate(e, e);
  paint_chairs(painter);
  if (box.width() <= 0 || box.height() <= 0) return;
  paint_shadow(painter, box);
  // The box as a rectangle of that corner draws it (a round table's corner is half its short side).
  painter->setPen(Qt::NoPen);
  painter->setBrush(fill_);
  painter->drawPath(table_shape_path(QRectF(QPointF(0, 0), box), false, radius_));
  paint_ring(painter, box);
}

void FloorTable::paint_chairs(QPainter* painter) const {
  const QList<SeatSlot> chairs = seat_slots(shape_, seats_, table_width_, table_height_);
  if (chairs.isEmpty()) return;
  const SeatMetrics m = seat_metrics(table_width_, table_height_);
  const double length = m.length * scale_, depth = m.depth * scale_;
  painter->setPen(Qt::NoPen);
  painter->setBrush(chair_color_);
  for (const SeatSlot& s : chairs) {
    painter->save();
    painter->translate(s.x * scale_, s.y * scale_);
    painter->rotate(s.angle);
    painter->drawRoundedRect(QRectF(-length / 2, -depth / 2, length, depth), depth / 2, depth / 2);
    painter->restore();
  }
}

void FloorTable::paint_shadow(QPainter* painter, const QSizeF& box) {
  const double e = shadow_extent();
  const double corner = circle_ ? std::min(box.width(), box.height()) / 2 : radius_;
  const QString key = QStringLiteral("%1x%2 %3 %4 %5 %6")
                          .arg(box.width())
                          .arg(box.height())
                          .arg(corner)
                          .arg(k())
                          .arg(occupied_)
                          .arg(shadow_color_.name(QColor::HexRgb));
  if (key != shadow_key_) {
    // The kit's shadow blur, tinted with the ink.
    shadow_ = kept_tinted(QStringLiteral("shadow ") + key, [&] {
      return tinted(render_shadow(box, corner, false, {Shadow{occupied_ ? 0.10 : 0.05, 0, 2 * k(), 8 * k()}}, e, 1.0),
                    shadow_color_);
    });
    shadow_key_ = key;
    ++blurs_;
  }
  painter->drawImage(QPointF(-e, -e), shadow_);
}

void FloorTable::paint_ring(QPainter* painter, const QSizeF& box) const {
  const double w = box.width(), h = box.height(), half = stroke_ / 2;
  const QPainterPath path = table_shape_path(QRectF(half, half, w - stroke_, h - stroke_), circle_, radius_);
  if (hatched_) {
    painter->save();
    painter->setClipPath(path);
    QColor tint = ring_color_;
    tint.setAlphaF(0.35);
    painter->setPen(QPen(tint, 1.5));
    for (double d = -h; d < w; d += 8) painter->drawLine(QPointF(d, h), QPointF(d + h, 0));
    painter->restore();
  }
  QPen pen(ring_color_, stroke_);
  if (dashed_) {
    pen.setCapStyle(Qt::RoundCap);
    pen.setDashPattern({4, 3});
  }
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(path);
}

// --- pill ---

FloorPill::FloorPill(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // The glyph's contrast colour and a mirrored glyph's side follow the theme and the language.
  connect(Theme::instance(), &Theme::colorsChanged, this, [this] { update(); });
  connect(VeltoLocale::instance(), &VeltoLocale::localeChanged, this, [this] { update(); });
}

VELTO_SETTER(FloorPill, set_color, const QColor&, color_)
VELTO_SETTER(FloorPill, set_border_color, const QColor&, border_color_)
VELTO_SETTER(FloorPill, set_border_width, double, border_width_)
VELTO_SETTER(FloorPill, set_glyph_color, const QColor&, glyph_color_)
VELTO_SETTER(FloorPill, set_glyph_rect, const QRectF&, glyph_rect_)

void FloorPill::set_glyph(const QString& v) {
  if (glyph_name_ == v) return;
  glyph_name_ = v;
  glyph_ = glyph_from_name(v);
  if (!glyph_) glyph_ = glyph_for_icon(v);
  emit changed();
  update();
}

void FloorPill::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickPaintedItem::itemChange(change, value);
  if (change == ItemVisibleHasChanged && value.boolValue && skipped_) {
    skipped_ = false;
    update();
  }
}

void FloorPill::paint(QPainter* painter) {
  const QRectF outer(0, 0, width(), height());
  if (outer.isEmpty()) return;
  if (!isVisible() && parentItem() && parentItem()->isVisible()) {
    skipped_ = true;
    return;
  }
  painter->setRenderHint(QPainter::Antialiasing);
  const double r = std::min(outer.width(), outer.height()) / 2;
  // The border within the shape, the fill inside the border (never under it, as a Rectangle's).
  const double b = std::clamp(border_width_, 0.0, r);
  const QRectF inner = outer.adjusted(b, b, -b, -b);
  QPainterPath fill;
  fill.addRoundedRect(inner, r - b, r - b);
  if (b > 0 && border_color_.alpha() > 0) {
    QPainterPath ring;
    ring.addRoundedRect(outer, r, r);
    ring.addPath(fill);  // odd-even: the part between the two
    painter->fillPath(ring, border_color_);
  }
  if (!inner.isEmpty()) painter->fillPath(fill, color_);
  if (glyph_name_.isEmpty() || glyph_rect_.isEmpty()) return;
  paint_icon(*painter, glyph_, glyph_name_, glyph_rect_, glyph_rect_.width(), glyph_color_, false,
             VeltoLocale::instance()->rtl());
}

// --- halo ---

FloorHalo::FloorHalo(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

VELTO_SETTER(FloorHalo, set_mode, const QString&, mode_)
VELTO_SETTER(FloorHalo, set_color, const QColor&, color_)
VELTO_SETTER(FloorHalo, set_spread, double, spread_)
VELTO_SETTER(FloorHalo, set_radius, double, radius_)
VELTO_SETTER(FloorHalo, set_circle, bool, circle_)
VELTO_SETTER(FloorHalo, set_stroke, double, stroke_)

void FloorHalo::paint(QPainter* painter) {
  if (mode_.isEmpty()) return;
  const double e = extent();
  const QRectF table(e, e, width() - 2 * e, height() - 2 * e);
  if (table.width() <= 0 || table.height() <= 0) return;
  painter->setRenderHint(QPainter::Antialiasing);
  if (mode_ == u"target" || mode_ == u"ready") {
    const double grow = mode_ == u"target" ? 1.4 * spread_ : spread_;
    const QSizeF glow_size(table.width() + 2 * grow, table.height() + 2 * grow);
    const double corner = circle_ ? std::min(glow_size.width(), glow_size.height()) / 2 : radius_ + spread_;
    const QString key = QStringLiteral("%1x%2 %3 %4 %5 %6 %7")
                            .arg(glow_size.width())
                            .arg(glow_size.height())
                            .arg(corner)
                            .arg(spread_)
                            .arg(color_.name(QColor::HexArgb), mode_)
                            .arg(e);
    if (key != glow_key_) {
      // The kit's shadow blur of sigma `spread`, tinted with the halo's colour.
      const double blur = std::max(0.0, (spread_ - 0.5) / 0.57735);
      const double alpha = mode_ == u"target" ? 0.28 : 0.45;
      glow_ = kept_tinted(QStringLiteral("glow ") + key, [&] {
        return tinted(render_shadow(glow_size, corner, false, {Shadow{alpha, 0, 0, blur}}, e, 1.0), color_);
      });
      glow_key_ = key;
      ++blurs_;
    }
    painter->drawImage(QPointF(table.left() - grow - e, table.top() - grow - e), glow_);
  }
  if (mode_ == u"ready") return;
  QColor ring = color_;
  ring.setAlphaF(mode_ == u"target" ? 0.8 : 1.0);
  painter->setPen(QPen(ring, mode_ == u"target" ? 0.6 * stroke_ : stroke_));
  painter->setBrush(Qt::NoBrush);
  const QRectF around = table.adjusted(-spread_, -spread_, spread_, spread_);
  painter->drawPath(table_shape_path(around, circle_, radius_ + spread_));
}

// --- grid ---

FloorGrid::FloorGrid(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

VELTO_SETTER(FloorGrid, set_step, double, step_)
VELTO_SETTER(FloorGrid, set_origin_x, double, origin_x_)
VELTO_SETTER(FloorGrid, set_origin_y, double, origin_y_)
VELTO_SETTER(FloorGrid, set_color, const QColor&, color_)
VELTO_SETTER(FloorGrid, set_tile_x, double, tile_x_)
VELTO_SETTER(FloorGrid, set_tile_y, double, tile_y_)
VELTO_SETTER(FloorGrid, set_full_width, double, full_w_)
VELTO_SETTER(FloorGrid, set_full_height, double, full_h_)
VELTO_SETTER(FloorGrid, set_moving, bool, moving_)

namespace {

constexpr double kDotRadius = 1.1;
// The dot's pictures: a square of kDotPicture pixels, the dot's middle at (2 + i / 4, 2 + j / 4)
// for the i-th and j-th quarter of a pixel across and down.
constexpr int kDotPicture = 4;
constexpr int kQuarters = 4;

// The pictures of a dot of `color` at each quarter pixel, drawn once for a colour (a theme's
// border) and kept for the last colour asked.
const std::vector<QImage>& dot_pictures(const QColor& color) {
  static std::mutex lock;
  static QRgb kept_color = 0;
  static std::vector<QImage> kept;
  std::lock_guard<std::mutex> hold(lock);
  if (kept.empty() || kept_color != color.rgba()) {
    kept.clear();
    for (int j = 0; j < kQuarters; ++j) {
      for (int i = 0; i < kQuarters; ++i) {
        QImage picture(kDotPicture, kDotPicture, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(2 + double(i) / kQuarters, 2 + double(j) / kQuarters), kDotRadius, kDotRadius);
        kept.push_back(std::move(picture));
      }
    }
    kept_color = color.rgba();
  }
  return kept;
}

}  // namespace

void FloorGrid::paint(QPainter* painter) {
  if (!(step_ >= 8)) return;
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(color_);
  const std::vector<QImage>* pictures = moving_ ? &dot_pictures(color_) : nullptr;
  const double full_w = full_w_ > 0 ? full_w_ : width(), full_h = full_h_ > 0 ? full_h_ : height();
  // The dots stand where the whole grid's do (counted from its origin the same way), each drawn in
  // the tiles its disc reaches.
  const double x0 = std::fmod(origin_x_, step_), y0 = std::fmod(origin_y_, step_);
  for (double x = x0; x < full_w && x - tile_x_ < width() + kDotRadius; x += step_) {
    if (x - tile_x_ <= -kDotRadius) continue;
    for (double y = y0; y < full_h && y - tile_y_ < height() + kDotRadius; y += step_) {
      if (y - tile_y_ <= -kDotRadius) continue;
      if (pictures == nullptr) {
        painter->drawEllipse(QPointF(x - tile_x_, y - tile_y_), kDotRadius, kDotRadius);
        continue;
      }
      // The place in quarters of a pixel: the whole pixels where the picture goes, the quarter
      // within the pixel which picture.
      const auto qx = static_cast<long long>(std::lround((x - tile_x_) * kQuarters));
      const auto qy = static_cast<long long>(std::lround((y - tile_y_) * kQuarters));
      const long long px = qx >= 0 ? qx / kQuarters : -((-qx + kQuarters - 1) / kQuarters);
      const long long py = qy >= 0 ? qy / kQuarters : -((-qy + kQuarters - 1) / kQuarters);
      const int i = static_cast<int>(qx - px * kQuarters), j = static_cast<int>(qy - py * kQuarters);
      painter->drawImage(QPoint(static_cast<int>(px) - 2, static_cast<int>(py) - 2), (*pictures)[j * kQuarters + i]);
    }
  }
}

// --- grid layer ---

FloorGridLayer::FloorGridLayer(QQuickItem* parent) : QQuickItem(parent) {}

#define VELTO_LAYER_SETTER(name, type, member) \
  void FloorGridLayer::name(type v) {            \
    if (member == v) return;                     \
    member = v;                                  \
    place();                                     \
    emit changed();                              \
  }

VELTO_LAYER_SETTER(set_step, double, step_)
VELTO_LAYER_SETTER(set_origin_x, double, origin_x_)
VELTO_LAYER_SETTER(set_origin_y, double, origin_y_)
VELTO_LAYER_SETTER(set_color, const QColor&, color_)
VELTO_LAYER_SETTER(set_tile_size, double, tile_)
VELTO_LAYER_SETTER(set_view, const QRectF&, view_)
VELTO_LAYER_SETTER(set_moving, bool, moving_)

#undef VELTO_LAYER_SETTER

void FloorGridLayer::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  if (now.size() != before.size()) {
    place();
    emit changed();
  }
}

void FloorGridLayer::componentComplete() {
  QQuickItem::componentComplete();
  place();
  emit changed();
}

void FloorGridLayer::place() {
  if (!isComponentComplete()) return;
  const double w = width(), h = height();
  std::map<std::pair<int, int>, FloorGrid*> kept;
  if (tile_ > 0 && w > 0 && h > 0) {
    // A tile stands in view when it meets the view's open rectangle, as a tile of the whole grid.
    const int columns = static_cast<int>(std::ceil(w / tile_)), rows = static_cast<int>(std::ceil(h / tile_));
    const int c0 = std::max(0, static_cast<int>(std::floor(view_.left() / tile_)) - 1);
    const int c1 = std::min(columns - 1, static_cast<int>(std::ceil(view_.right() / tile_)));
    const int r0 = std::max(0, static_cast<int>(std::floor(view_.top() / tile_)) - 1);
    const int r1 = std::min(rows - 1, static_cast<int>(std::ceil(view_.bottom() / tile_)));
    for (int r = r0; r <= r1; ++r) {
      const double y = r * tile_;
      if (!(y < view_.bottom() && y + tile_ > view_.top())) continue;
      for (int c = c0; c <= c1; ++c) {
        const double x = c * tile_;
        if (!(x < view_.right() && x + tile_ > view_.left())) continue;
        const auto key = std::make_pair(c, r);
        FloorGrid* tile = nullptr;
        if (const auto it = tiles_.find(key); it != tiles_.end()) {
          tile = it->second;
          tiles_.erase(it);
        } else {
          tile = new FloorGrid(this);
        }
        tile->setPosition(QPointF(x, y));
        tile->setSize(QSizeF(std::min(tile_, w - x), std::min(tile_, h - y)));
        tile->set_tile_x(x);
        tile->set_tile_y(y);
        tile->set_full_width(w);
        tile->set_full_height(h);
        tile->set_step(step_);
        tile->set_origin_x(origin_x_);
        tile->set_origin_y(origin_y_);
        tile->set_color(color_);
        tile->set_moving(moving_);
        kept.emplace(key, tile);
      }
    }
  }
  for (auto& [key, tile] : tiles_) delete tile;  // out of view
  tiles_ = std::move(kept);
}

#undef VELTO_SETTER

}  // namespace velto::ui::floor
