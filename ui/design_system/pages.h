// `VeltoPages`: where pages are pushed. The role shell keeps one `VeltoTabStack` per tab, all alive;
// the one on screen registers itself in the current-tab slot.
//
// Guarantees:
//   - The slot holds at most one tab stack. Activating a stack puts it in the slot; deactivating or
//     removing a stack clears the slot only when the slot holds that very stack, so switching tabs
//     hands the slot from the old stack to the new one in either order.
//   - `navigatorOf(item)`: outside every tab stack, the registered stack while it is alive; inside
//     one, or with nothing registered, the nearest page stack above `item`; else null.
//   - GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velto::ui {

class VeltoPages : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The tab stack on screen that pages are pushed on; null when no stack is active.
  Q_PROPERTY(QQuickItem* current READ current NOTIFY currentChanged)
 public:
  static VeltoPages* instance();
  static VeltoPages* create(QQmlEngine*, QJSEngine*);

  QQuickItem* current() const { return current_; }

  // The tab stack's three moments: activated (on start or when it becomes the tab on screen),
  // deactivated, removed.
  Q_INVOKABLE void activate(QQuickItem* stack);
  Q_INVOKABLE void deactivate(QQuickItem* stack);
  Q_INVOKABLE void removed(QQuickItem* stack);

  Q_INVOKABLE QQuickItem* navigatorOf(QQuickItem* item) const;
  // Pushes `page` on `navigatorOf(item)`; the answer (an OverlayAnswer) arrives when the page is
  // popped, with the value it was popped with. Null without a navigator.
  Q_INVOKABLE QObject* push(QQuickItem* item, QQmlComponent* page, const QVariantMap& properties = {});
  // Pops the page that holds `item` when it is not the first page of its stack.
  Q_INVOKABLE bool pop(QQuickItem* item, const QVariant& result = QVariant());
  // True when the page that holds `item` is not the first page of its stack.
  Q_INVOKABLE bool canPop(QQuickItem* item) const;

 signals:
  void currentChanged();

 private:
  VeltoPages() = default;
  void set_current(QQuickItem* stack);
  QPointer<QQuickItem> current_;
};

}  // namespace velto::ui
