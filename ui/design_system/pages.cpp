/*
 * Keeps the slot for the active stack and picks the stack that pushes and pops act on. A push goes
 * through navigatorOf, which may choose the slot's stack, while canPop and pop look just at the
 * stack above the item. The stacks themselves are driven through QML functions called by name.
 */
#include "design_system/pages.h"

#include <QJSEngine>

namespace velto::ui {

namespace {

// A page stack of the kit (`VeltoTabStack`, a panel's stack) says so with `veltoNavigator`.
QQuickItem* nearest_navigator(QQuickItem* item) {
  for (QQuickItem* p = item; p != nullptr; p = p->parentItem()) {
    if (p->property("veltoNavigator").toBool()) return p;
  }
  return nullptr;
}

bool inside_tab_stack(QQuickItem* item) {
  for (QQuickItem* p = item; p != nullptr; p = p->parentItem()) {
    if (p->property("veltoTabStack").toBool()) return true;
  }
  return false;
}

// The index of the page of `nav` that holds `item`, or -1.
int page_index(QQuickItem* nav, QQuickItem* item) {
  // Climbs to the direct child of `nav`; the match below relies on pages being parented straight
  // to their stack.
  QQuickItem* page = item;
  while (page != nullptr && page->parentItem() != nav) page = page->parentItem();
  if (page == nullptr) return -1;
  const int depth = nav->property("depth").toInt();
  for (int i = 0; i < depth; ++i) {
    QQuickItem* at = nullptr;
    QMetaObject::invokeMethod(nav, "get", Q_RETURN_ARG(QQuickItem*, at), Q_ARG(int, i));
    if (at == page) return i;
  }
  return -1;
}

}  // namespace

VeltoPages* VeltoPages::instance() {
  static VeltoPages* p = new VeltoPages;
  return p;
}

VeltoPages* VeltoPages::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

void VeltoPages::set_current(QQuickItem* stack) {
  // A destroyed stack empties the QPointer without a signal, so a stack must report its removal
  // while still alive for currentChanged to be emitted.
  if (current_ == stack) return;
  current_ = stack;
  emit currentChanged();
}

void VeltoPages::activate(QQuickItem* stack) { set_current(stack); }

void VeltoPages::deactivate(QQuickItem* stack) {
  if (current_ == stack) set_current(nullptr);
}

void VeltoPages::removed(QQuickItem* stack) { deactivate(stack); }

QQuickItem* VeltoPages::navigatorOf(QQuickItem* item) const {
  if (!inside_tab_stack(item) && current_) return current_;
  return nearest_navigator(item);
}

QObject* VeltoPages::push(QQuickItem* item, QQmlComponent* page, const QVariantMap& properties) {
  QQuickItem* nav = navigatorOf(item);
  if (nav == nullptr) return nullptr;
  QVariant answer;
  QMetaObject::invokeMethod(nav, "pushPage", Q_RETURN_ARG(QVariant, answer),
                            Q_ARG(QVariant, QVariant::fromValue<QObject*>(page)), Q_ARG(QVariant, properties));
  return answer.value<QObject*>();
}

bool VeltoPages::canPop(QQuickItem* item) const {
  QQuickItem* nav = nearest_navigator(item);
  // Index 0 is the first page and -1 means not found; both refuse. An item in the second page
  // gives 1 and may pop.
  return nav != nullptr && page_index(nav, item) > 0;
}

bool VeltoPages::pop(QQuickItem* item, const QVariant& result) {
  if (!canPop(item)) return false;
  QVariant done;
  // Uses the same lookup as canPop, not navigatorOf, so the stack that was checked is the one
  // popped.
  QMetaObject::invokeMethod(nearest_navigator(item), "popPage", Q_RETURN_ARG(QVariant, done), Q_ARG(QVariant, result));
  return done.toBool();
}

}  // namespace velto::ui
