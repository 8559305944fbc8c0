/*
 * Reports presses that land outside a target item by filtering the events of the window this item
 * is in. Each change of window moves the filter, so at most one window is watched; mouse presses
 * and the first point of a new touch then go through the same test in scene coordinates.
 */
#include "design_system/outside_press.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QTouchEvent>

namespace velto::ui {

VeltoOutsidePress::VeltoOutsidePress(QQuickItem* parent) : QQuickItem(parent) {}

VeltoOutsidePress::~VeltoOutsidePress() { watch(nullptr); }

void VeltoOutsidePress::setTarget(QQuickItem* t) {
  if (t == target_) return;
  target_ = t;
  emit targetChanged();
}

void VeltoOutsidePress::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemSceneChange) watch(value.window);
  QQuickItem::itemChange(change, value);
}

void VeltoOutsidePress::watch(QQuickWindow* w) {
  if (watched_ == w) return;
  if (watched_) watched_->removeEventFilter(this);
  watched_ = w;
  if (watched_) watched_->installEventFilter(this);
}

bool VeltoOutsidePress::eventFilter(QObject* watched, QEvent* event) {
  if (watched != watched_ || !isEnabled()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: pressed_at(static_cast<QMouseEvent*>(event)->scenePosition()); break;
    case QEvent::TouchBegin: {
      const auto* touch = static_cast<QTouchEvent*>(event);
      if (!touch->points().isEmpty()) pressed_at(touch->points().first().scenePosition());
      break;
    }
    default: break;
  }
  return false;  // never taken: the press goes on to what lies under it
}

void VeltoOutsidePress::pressed_at(QPointF scene_pos) {
  // A null or zero-sized target shields nothing, so every press then counts as outside. contains()
  // expects the target's own coordinates, hence the mapping.
  if (target_ && target_->width() > 0 && target_->height() > 0 &&
      target_->contains(target_->mapFromScene(scene_pos))) {
    return;
  }
  emit pressedOutside(scene_pos);
}

}  // namespace velto::ui
