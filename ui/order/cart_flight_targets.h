// Where an added item flies to on a sell screen: the cart icons that stand for its cart (the cart
// panel's, in its header; the phone sell bar's), and a count of the flights that landed, which
// makes those icons dip once per landing. One per sell screen, kept for its life; the icons add
// themselves while they exist. The target is the first panel icon laid out on screen (shown, in a
// window, with a size), else the first such bar icon, else none: a flight with no target is not
// played and counts nothing. GUI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velto::ui::order {

class CartFlightTargets : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Flights landed so far; only ever grows.
  Q_PROPERTY(int bumps READ bumps NOTIFY bumpsChanged)
 public:
  using QObject::QObject;
  int bumps() const { return bumps_; }

  // `icon` stands for the cart: the sell bar's (`bar`) or the cart panel's. Dropped when destroyed.
  Q_INVOKABLE void addAnchor(QQuickItem* icon, bool bar);
  Q_INVOKABLE void removeAnchor(QQuickItem* icon);
  // The target's centre in global coordinates (a point), or undefined with no target.
  Q_INVOKABLE QVariant center() const;
  // A flight landed.
  Q_INVOKABLE void land();

 signals:
  void bumpsChanged();

 private:
  static QQuickItem* laid_out(const QList<QPointer<QQuickItem>>& icons);

  QList<QPointer<QQuickItem>> panel_;
  QList<QPointer<QQuickItem>> bar_;
  int bumps_ = 0;
};

}  // namespace velto::ui::order
