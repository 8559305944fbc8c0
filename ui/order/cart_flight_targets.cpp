/*
 * Keeps weak pointers to the cart icons of a panel and a bar, and gives the global centre of the
 * one to aim at; land() counts arrivals and signals them.
 */
#include "order/cart_flight_targets.h"

#include <QPointF>
#include <QQuickWindow>

namespace velto::ui::order {

void CartFlightTargets::addAnchor(QQuickItem* icon, bool bar) {
  if (icon == nullptr) return;
  // Removing first keeps an icon in one list at most, so adding it again can move it between bar
  // and panel.
  removeAnchor(icon);
  (bar ? bar_ : panel_).append(QPointer<QQuickItem>(icon));
}

void CartFlightTargets::removeAnchor(QQuickItem* icon) {
  // Entries whose item was destroyed are swept out too.
  const auto drop = [icon](const QPointer<QQuickItem>& at) { return at.isNull() || at.data() == icon; };
  panel_.removeIf(drop);
  bar_.removeIf(drop);
}

QQuickItem* CartFlightTargets::laid_out(const QList<QPointer<QQuickItem>>& icons) {
  for (const QPointer<QQuickItem>& icon : icons) {
    if (icon && icon->isVisible() && icon->window() != nullptr && icon->width() > 0 && icon->height() > 0) {
      return icon.data();
    }
  }
  return nullptr;
}

QVariant CartFlightTargets::center() const {
  QQuickItem* icon = laid_out(panel_);
  // The bar serves only when no panel icon is visible, in a window and of non-zero size.
  if (icon == nullptr) icon = laid_out(bar_);
  if (icon == nullptr) return {};
  return icon->mapToGlobal(QPointF(icon->width() / 2, icon->height() / 2));
}

void CartFlightTargets::land() {
  ++bumps_;
  emit bumpsChanged();
}

}  // namespace velto::ui::order
