#include "design_system/clear_place.h"

#include <QObject>
#include <QQuickWindow>
#include <QVariant>

namespace velto::ui {

namespace {

bool takes_press(const QQuickItem* item) {
  if (item->inherits("QQuickMouseArea")) return (item->acceptedMouseButtons() & Qt::LeftButton) != 0;
  if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) return true;
  for (const QObject* child : item->children()) {
    if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool()) return true;
  }
  return false;
}

// `clip`: what the clipping items above `item` leave of the window; `ground`: the box of the
// content, whose size marks a part as ground.
bool walk(const QQuickItem* item, qreal opacity, const QRectF& clip, const QSizeF& ground, const QRectF& box) {
  if (!item->isVisible() || !item->isEnabled()) return false;
  opacity *= item->opacity();
  if (opacity <= 0.01) return false;
  const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  QRectF left = clip;
  if (item->clip()) {
    left = left.intersected(scene);
    if (!left.intersects(box)) return false;
  }
  const bool is_ground = scene.width() >= ground.width() - 1 && scene.height() >= ground.height() - 1;
  if (!is_ground && takes_press(item) && scene.intersected(left).intersects(box)) return true;
  for (const QQuickItem* child : item->childItems()) {
    if (walk(child, opacity, left, ground, box)) return true;
  }
  return false;
}

}  // namespace

bool control_under(const QQuickItem* content, const QRectF& box) {
  if (content == nullptr || box.isEmpty()) return false;
  const QRectF whole = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
  // The content's own box is the ground; what it clips to is all there is.
  for (const QQuickItem* child : content->childItems()) {
    if (walk(child, content->opacity(), whole, whole.size(), box)) return true;
  }
  return false;
}

VeltoClearPlace::VeltoClearPlace(QQuickItem* parent) : QQuickItem(parent) {}

void VeltoClearPlace::setContent(QQuickItem* content) {
  if (content == content_) return;
  content_ = content;
  emit contentChanged();
  look();
}

void VeltoClearPlace::setBoxes(const QVariantList& boxes) {
  if (boxes == boxes_) return;
  boxes_ = boxes;
  emit boxesChanged();
  look();
}

void VeltoClearPlace::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  emit activeChanged();
  follow_window();
  look();
}

void VeltoClearPlace::look() {
  int found = 0;
  if (active_) {
    found = -1;
    for (int i = 0; i < boxes_.size(); ++i) {
      if (!control_under(content_, boxes_.at(i).toRectF())) {
        found = i;
        break;
      }
    }
  }
  if (found == clear_) return;
  clear_ = found;
  emit clearChanged();
}

void VeltoClearPlace::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemSceneChange) follow_window();
}

void VeltoClearPlace::follow_window() {
  QObject::disconnect(frames_connection_);
  if (!active_ || window() == nullptr) return;
  // After the frame's animations and polish, before it is drawn: the frame's own layout, and a
  // place moved now is drawn in that same frame.
  frames_connection_ = connect(window(), &QQuickWindow::afterAnimating, this, &VeltoClearPlace::look);
}

}  // namespace velto::ui
