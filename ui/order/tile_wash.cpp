/*
 * Paints a tile's background, a diagonal two-colour gradient with a ring cut off at the edge, and
 * shows it as a textured scene graph node. Setters and size changes only mark the item dirty and
 * ask for a frame; updatePaintNode then fetches the picture and uploads it. Pictures are kept in
 * one store shared by all items, keyed by everything that affects the pixels, so tiles that look
 * alike are painted once.
 */
#include "order/tile_wash.h"

#include <QHash>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>

namespace velto::ui::order {

namespace {

// A field that changes the painted pixels must be here and in qHash, or two different looks would
// share one picture.
struct LookKey {
  QRgba64 from, to, ring;
  bool mirrored;
  double radius, width, height, pixel_ratio;
  bool operator==(const LookKey&) const = default;
};
size_t qHash(const LookKey& k, size_t seed = 0) {
  return qHashMulti(seed, quint64(k.from), quint64(k.to), quint64(k.ring), k.mirrored, k.radius, k.width, k.height,
                    k.pixel_ratio);
}

// The pictures painted so far (a menu's looks are a handful: its categories' colours at one tile
// size); a full store is emptied rather than grown.
constexpr int kMaxLooks = 64;
// Guards the store, since updatePaintNode may run on render threads, one per window.
QMutex looks_lock;
QHash<LookKey, QImage>& looks() {
  static QHash<LookKey, QImage> store;
  return store;
}

// Paints with the lock held, so a second thread wanting the same look waits and finds it. The
// returned QImage shares its data by count and stays valid when the store is emptied.
QImage cached(const TileWashLook& look) {
  const LookKey key{look.from.rgba64(), look.to.rgba64(), look.ring.rgba64(), look.mirrored,
                    look.radius,        look.width,     look.height,        look.pixel_ratio};
  QMutexLocker hold(&looks_lock);
  auto& store = looks();
  if (auto it = store.constFind(key); it != store.constEnd()) return *it;
  // Before the insert, so the 65th look empties the store and is then kept alone.
  if (store.size() >= kMaxLooks) store.clear();
  return *store.insert(key, paint_tile_wash(look));
}

}  // namespace

QImage paint_tile_wash(const TileWashLook& look) {
  const double w = look.width, h = look.height;
  // Device pixels: 120 x 80 at a ratio of 1.5 gives 180 x 120. Drawing below stays in item units
  // because the image carries the ratio.
  const QSize size(qRound(w * look.pixel_ratio), qRound(h * look.pixel_ratio));
  if (size.isEmpty()) return {};
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(look.pixel_ratio);
  // A new QImage holds undefined pixels; the corners outside the rounded box must be transparent.
  image.fill(0);
  QPainter p(&image);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // The rounded box clips the wash and the ring.
  QPainterPath box;
  box.addRoundedRect(QRectF(0, 0, w, h), look.radius, look.radius, Qt::AbsoluteSize);
  box.closeSubpath();
  p.setClipPath(box);
  QLinearGradient wash(look.mirrored ? w : 0, 0, look.mirrored ? 0 : w, h);
  wash.setColorAt(0, look.from);
  wash.setColorAt(1, look.to);
  p.fillRect(QRectF(0, 0, w, h), QBrush(wash));
  // The ring: a whole turn drawn from its start angle, as the arc of a path.
  const double d = 0.9 * std::min(w, h);
  // One less than half of d leaves room for half of the pen's width of 2. For 200 x 100, d is 90
  // and r 44, so the stroke's outer edge lies at 45.
  const double r = d / 2 - 1;
  const double cx = look.mirrored ? 0.35 * d - d / 2 : w + 0.35 * d - d / 2;
  const double cy = h + 0.35 * d - d / 2;
  QPainterPath ring;
  ring.arcMoveTo(cx - r, cy - r, r * 2, r * 2, -0.0);
  ring.arcTo(cx - r, cy - r, r * 2, r * 2, -0.0, 360);
  QPen pen(QBrush(look.ring), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  p.strokePath(ring, pen);
  return image;
}

TileWash::TileWash(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void TileWash::changed() {
  dirty_ = true;
  update();
  emit lookChanged();
}
void TileWash::setFrom(const QColor& c) {
  if (c == look_.from) return;
  look_.from = c;
  changed();
}
void TileWash::setTo(const QColor& c) {
  if (c == look_.to) return;
  look_.to = c;
  changed();
}
void TileWash::setRing(const QColor& c) {
  if (c == look_.ring) return;
  look_.ring = c;
  changed();
}
void TileWash::setMirrored(bool m) {
  if (m == look_.mirrored) return;
  look_.mirrored = m;
  changed();
}
void TileWash::setRadius(double r) {
  if (r == look_.radius) return;
  look_.radius = r;
  changed();
}

void TileWash::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  // A move alone keeps the texture.
  if (now.size() != before.size()) {
    dirty_ = true;
    update();
  }
}

QSGNode* TileWash::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<QSGImageNode*>(old);
  if (width() <= 0 || height() <= 0 || window() == nullptr) {
    delete node;
    return nullptr;
  }
  if (node == nullptr) {
    node = window()->createImageNode();
    node->setOwnsTexture(true);
    // A new node has no texture, even if the look was already clean for a deleted one.
    dirty_ = true;
  }
  if (dirty_) {
    TileWashLook look = look_;
    look.width = width();
    look.height = height();
    look.pixel_ratio = window()->effectiveDevicePixelRatio();
    const QImage image = cached(look);
    if (image.isNull()) {
      delete node;
      return nullptr;
    }
    // The node owns its texture, so the one replaced here is freed with no further step.
    node->setTexture(window()->createTextureFromImage(image));
    // In image pixels, unlike the item units of setRect below.
    node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(image.size())));
    dirty_ = false;
  }
  node->setRect(QRectF(0, 0, width(), height()));
  // Set on each pass, because `smooth` can change without making the look dirty.
  node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
  return node;
}

}  // namespace velto::ui::order
