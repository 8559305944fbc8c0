/*
 * Draws soft card shadows as images and keeps the recent ones. paint picks the shadows for the
 * item's level and darkness, gets a small image from render_shadow and stretches it over the item.
 * render_shadow first looks in a cache shared by the whole process and draws on a miss: each
 * shadow's shape is filled into an alpha mask, blurred, and stacked as black onto the result. The
 * item also holds its last image until its card size or a setting changes.
 */
#include "design_system/shadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "design_system/theme.h"

namespace velto::ui {

namespace {

// One box blur pass of radius r over the alpha channel, along rows (horizontal) or columns.
void box_blur(std::vector<float>& a, int w, int h, int r, bool horizontal) {
  if (r <= 0) return;
  std::vector<float> out(a.size());
  const int lines = horizontal ? h : w;
  const int len = horizontal ? w : h;
  // The data is stored row by row, w values each; a line is a row in the horizontal pass and a
  // column in the other.
  const auto at = [&](int line, int i) -> float& { return horizontal ? a[line * w + i] : a[i * w + line]; };
  const auto put = [&](int line, int i) -> float& { return horizontal ? out[line * w + i] : out[i * w + line]; };
  const float norm = 1.0f / float(2 * r + 1);
  for (int line = 0; line < lines; ++line) {
    float sum = 0;
    // Places outside the image count as 0 while the divisor stays 2r + 1, so the shadow fades
    // towards the border.
    for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < len) ? at(line, i) : 0;
    for (int i = 0; i < len; ++i) {
      put(line, i) = sum * norm;
      // The sum slides along instead of being added up anew, so the cost does not grow with r.
      // With r = 1 at i = 2 it holds 1 to 3; the next step adds 4 and drops 1.
      const int add = i + r + 1, drop = i - r;
      if (add < len) sum += at(line, add);
      if (drop >= 0) sum -= at(line, drop);
    }
  }
  a.swap(out);
}

// What a shadow image is drawn from, exactly.
struct ShadowKey {
  double width, height, radius, extent, scale;
  bool top_only;
  std::vector<Shadow> shadows;

  // Sizes are compared exactly, so the slightest difference is a miss and costs a redraw.
  // std::equal with both ends given also tells lists of different length apart.
  bool operator==(const ShadowKey& o) const {
    return width == o.width && height == o.height && radius == o.radius && extent == o.extent &&
           scale == o.scale && top_only == o.top_only &&
           std::equal(shadows.begin(), shadows.end(), o.shadows.begin(), o.shadows.end(),
                      [](const Shadow& a, const Shadow& b) {
                        return a.alpha == b.alpha && a.dx == b.dx && a.dy == b.dy && a.blur == b.blur;
                      });
  }
};

// The shadows drawn last, newest first: the tables of a floor and the cards of a screen share a
// few sizes, and each blur of one costs milliseconds. Paints may run on a render thread.
class ShadowCache {
 public:
  std::optional<QImage> find(const ShadowKey& key) {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
    if (it == entries_.end()) return std::nullopt;
    // Moves the hit to the front and keeps the others in order (a b c d with a hit on c becomes c
    // a b d), so put drops the entry unused for longest.
    std::rotate(entries_.begin(), it, it + 1);
    return entries_.front().second;
  }
  void put(ShadowKey key, QImage image) {
    std::lock_guard lock(mutex_);
    entries_.insert(entries_.begin(), {std::move(key), std::move(image)});
    if (entries_.size() > kEntries) entries_.pop_back();
  }

 private:
  static constexpr std::size_t kEntries = 32;
  std::mutex mutex_;
  std::vector<std::pair<ShadowKey, QImage>> entries_;  // GUARDED_BY(mutex_)
};

QImage draw_shadow(QSizeF card, double radius, bool top_only, const std::vector<Shadow>& shadows, double extent,
                   double scale);

}  // namespace

QImage render_shadow(QSizeF card, double radius, bool top_only, const std::vector<Shadow>& shadows, double extent,
                     double scale) {
  static ShadowCache cache;
  ShadowKey key{card.width(), card.height(), radius, extent, scale, top_only, shadows};
  if (auto kept = cache.find(key)) return *kept;
  // Drawn outside the cache's lock, so a slow blur holds up no other lookup; two threads that miss
  // the same key at once both draw it.
  QImage image = draw_shadow(card, radius, top_only, shadows, extent, scale);
  cache.put(std::move(key), image);
  return image;
}

namespace {

QImage draw_shadow(QSizeF card, double radius, bool top_only, const std::vector<Shadow>& shadows, double extent,
                   double scale) {
  // The extent is added on both sides before scaling: a 200 by 100 card with extent 40 at scale
  // 0.25 gives 70 by 45 pixels. At least one pixel keeps the image valid.
  const int w = std::max(1, int(std::ceil((card.width() + 2 * extent) * scale)));
  const int h = std::max(1, int(std::ceil((card.height() + 2 * extent) * scale)));
  QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  for (const Shadow& s : shadows) {
    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
      QPainter p(&mask);
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(scale, scale);
      const QRectF rect(extent + s.dx, extent + s.dy, card.width(), card.height());
      QPainterPath path;
      path.addRoundedRect(rect, radius, radius);
      // Adding the plain lower half of the rectangle fills in the bottom corners, so only the top
      // ones stay round.
      if (top_only) path = path.united(QPainterPath([&] {
                            QPainterPath bottom;
                            bottom.addRect(rect.adjusted(0, rect.height() / 2, 0, 0));
                            return bottom;
                          }()));
      p.fillPath(path, Qt::black);
    }
    std::vector<float> a(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
      // Read line by line because QImage pads its rows to 4 bytes: 70 alpha values take up 72.
      const uchar* line = mask.constScanLine(y);
      for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = line[x] / 255.0f;
    }
    // Three box passes each way approximate a Gaussian of this sigma.
    const double sigma = (s.blur * 0.57735 + 0.5) * scale;
    // Three boxes of width 2r + 1 have a joint variance of r * r + r; this solves that for sigma
    // squared. Blur 24 at scale 0.25 gives sigma 3.59 and r = 3.
    const int r = int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    for (int pass = 0; pass < 3; ++pass) {
      box_blur(a, w, h, r, true);
      box_blur(a, w, h, r, false);
    }
    for (int y = 0; y < h; ++y) {
      auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const double alpha = std::clamp(double(a[size_t(y) * w + x]) * s.alpha, 0.0, 1.0);
        // Shadows of one level stack like layers: over what is already there.
        const double below = qAlpha(line[x]) / 255.0;
        // Alpha 0.2 over 0.1 gives 0.2 + 0.1 * 0.8 = 0.28. Black has no colour to premultiply, so
        // the value fits the image's format as it is.
        line[x] = qRgba(0, 0, 0, int(std::lround(255 * (alpha + below * (1 - alpha)))));
      }
    }
  }
  return out;
}

}  // namespace

VeltoShadow::VeltoShadow(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(Theme::instance(), &Theme::darkChanged, this, [this] {
    // A darkness set on the item overrides the theme, so a theme change then leaves the image
    // valid.
    if (!dark_) invalidate();
  });
  // A repaint is enough here: paint compares the card size and redraws the image itself when it
  // differs.
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void VeltoShadow::paint(QPainter* painter) {
  // The item's box includes the extent on every side; one too small to leave a card paints
  // nothing.
  const QSizeF card(width() - 2 * extent(), height() - 2 * extent());
  if (card.width() <= 0 || card.height() <= 0) return;
  // A quarter of the size each way means a sixteenth of the pixels to blur; smooth scaling hides
  // the coarse steps when the image is stretched.
  constexpr double kScale = 0.25;
  if (cache_.isNull() || cache_size_ != card) {
    const auto level = elevation_from_name(level_).value_or(Elevation::flat);
    cache_ = render_shadow(card, radius_, top_only_, elevation_shadows(level, dark()), extent(), kScale);
    cache_size_ = card;
  }
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(QRectF(0, 0, width(), height()), cache_);
}

void VeltoShadow::invalidate() {
  // An empty image forces a new one at the next paint even though the card size is unchanged.
  cache_ = QImage();
  emit changed();
  update();
}

void VeltoShadow::setLevel(const QString& l) {
  if (l == level_) return;
  level_ = l;
  invalidate();
}

void VeltoShadow::setRadius(double r) {
  if (r == radius_) return;
  radius_ = r;
  invalidate();
}

void VeltoShadow::setTopOnly(bool t) {
  if (t == top_only_) return;
  top_only_ = t;
  invalidate();
}

bool VeltoShadow::dark() const { return dark_.value_or(Theme::instance()->dark()); }

void VeltoShadow::setDark(bool d) {
  // An unset value equals neither true nor false, so the first call is stored even if it matches
  // the theme, and the item stops following the theme from then on.
  if (dark_ == d) return;
  dark_ = d;
  invalidate();
}

}  // namespace velto::ui
