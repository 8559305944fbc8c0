// `VeltoOutsidePress`: tells when a press (mouse or touch) lands in its window outside `target`.
//
// It watches the window through an event filter that never accepts anything, so the press still
// reaches whatever lies under it: the top card uses it to put itself away while the button the
// user touched is pressed as well. A target that is not laid out (no size) counts as absent: every
// press is outside. Silent while disabled or without a window.
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velto::ui {

class VeltoOutsidePress : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // The item a press must miss to count as outside; null or not laid out, every press is outside.
  Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
 public:
  explicit VeltoOutsidePress(QQuickItem* parent = nullptr);
  ~VeltoOutsidePress() override;

  QQuickItem* target() const { return target_; }
  void setTarget(QQuickItem* t);

 signals:
  void targetChanged();
  void pressedOutside(QPointF scenePosition);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void watch(QQuickWindow* w);
  void pressed_at(QPointF scene_pos);

  QPointer<QQuickItem> target_;
  QPointer<QQuickWindow> watched_;
};

}  // namespace velto::ui
