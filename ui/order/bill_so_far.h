// A bill's figure so far under the round being taken: the ticket's subtotal plus the round's, as
// the core adds them. Read again whenever the table, the ticket's subtotal or the round's subtotal
// changes; until the core answers (or when it cannot), the ticket's subtotal stands. Only the last
// read's answer counts. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "order/order_notifier.h"

namespace velto::ui::order {

class BillSoFarNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The order notifier whose core adds the figures; null: the ticket's subtotal stands.
  Q_PROPERTY(velto::ui::order::OrderNotifier* order READ order WRITE set_order NOTIFY inputsChanged)
  // The id of the table whose cart is the round; undefined or null for the walk-in cart.
  Q_PROPERTY(QVariant tableId READ table_id WRITE set_table_id NOTIFY inputsChanged)
  // The open ticket's subtotal in minor units (0: no ticket yet).
  Q_PROPERTY(qint64 ticketSubtotal READ ticket_subtotal WRITE set_ticket_subtotal NOTIFY inputsChanged)
  // The round's subtotal in minor units, as the cart shows it.
  Q_PROPERTY(qint64 roundSubtotal READ round_subtotal WRITE set_round_subtotal NOTIFY inputsChanged)
  // The bill so far in minor units: the core's sum, else the ticket's subtotal until it answers.
  Q_PROPERTY(qint64 value READ value NOTIFY valueChanged)
 public:
  using QObject::QObject;
  OrderNotifier* order() const { return order_; }
  void set_order(OrderNotifier* order);
  QVariant table_id() const { return table_id_; }
  void set_table_id(const QVariant& table_id);
  qint64 ticket_subtotal() const { return ticket_; }
  void set_ticket_subtotal(qint64 minor);
  qint64 round_subtotal() const { return round_; }
  void set_round_subtotal(qint64 minor);
  qint64 value() const { return value_; }

 signals:
  void inputsChanged();
  void valueChanged();

 private:
  void read();
  void set_value(qint64 minor);

  QPointer<OrderNotifier> order_;
  QVariant table_id_;
  qint64 ticket_ = 0;
  qint64 round_ = 0;
  qint64 value_ = 0;
  quint64 reads_ = 0;
};

}  // namespace velto::ui::order
