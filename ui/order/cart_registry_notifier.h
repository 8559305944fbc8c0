// The carts of one order notifier, by context.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velto::ui::order {

class CartNotifier;
class OrderNotifier;

class CartRegistryNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the order notifier")
  // Moves each time every cart is dropped and made anew (a new user, the carts-cleared tick).
  Q_PROPERTY(int generation READ generation NOTIFY rebuilt)
 public:
  explicit CartRegistryNotifier(OrderNotifier* order);
  CartNotifier* of(const std::optional<QString>& table_id);
  // Every cart made so far, the walk-in cart first.
  QList<CartNotifier*> all() const;
  // Drops every cart (a new user, the carts-cleared tick): the next ask makes and loads a new one.
  void rebuild();
  int generation() const { return generation_; }

 signals:
  void rebuilt();

 private:
  OrderNotifier* order_;
  CartNotifier* walk_in_ = nullptr;
  QHash<QString, CartNotifier*> tables_;
  QList<QString> table_order_;
  int generation_ = 0;
};

}  // namespace velto::ui::order
