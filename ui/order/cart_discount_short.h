// The short word for a cart's discount beside "sell.discount" in the cart's foot: a manual percent
// as its rate ("12.5%"), a preset as its label; none for a manual amount, a preset the catalog no
// longer lists, or while the core has not answered (or could not). Read only while the discount is
// above 0, and again whenever the cart or the discount's amount changes; only the last read's
// answer counts. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core_bridge/gen/records.h"
#include "order/order_notifier.h"

namespace velto::ui::order {

// The short label of `discount` given the catalog's presets.
std::optional<QString> cart_discount_short(const core_bridge::CartDiscountView& discount,
                                           const QList<core_bridge::DiscountView>& presets);

class CartDiscountShortNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The order notifier whose core is asked; null: no label.
  Q_PROPERTY(velto::ui::order::OrderNotifier* order READ order WRITE set_order NOTIFY inputsChanged)
  // The id of the cart's table; undefined or null for the walk-in cart.
  Q_PROPERTY(QVariant tableId READ table_id WRITE set_table_id NOTIFY inputsChanged)
  // The cart's discount in minor units, as its foot shows it; 0: no read, no label.
  Q_PROPERTY(qint64 discountMinor READ discount_minor WRITE set_discount_minor NOTIFY inputsChanged)
  // The label, empty when there is none.
  Q_PROPERTY(QString label READ label NOTIFY labelChanged)
 public:
  using QObject::QObject;
  OrderNotifier* order() const { return order_; }
  void set_order(OrderNotifier* order);
  QVariant table_id() const { return table_id_; }
  void set_table_id(const QVariant& table_id);
  qint64 discount_minor() const { return discount_; }
  void set_discount_minor(qint64 minor);
  QString label() const { return label_; }

 signals:
  void inputsChanged();
  void labelChanged();

 private:
  void read();
  void set_label(const QString& label);

  QPointer<OrderNotifier> order_;
  QVariant table_id_;
  qint64 discount_ = 0;
  QString label_;
  quint64 reads_ = 0;
};

}  // namespace velto::ui::order
