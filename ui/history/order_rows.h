// The orders of one till as a table's rows (the till screens' orders), in the order given: set
// `orders` (a list of OrderRowView, or of OrderSummaryView, whose splits then show their first
// method) and each row gets its labels once.
//
//   OrderRows { shared: page.shared; orders: report.orders }
#pragma once

#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QPointer>

#include "core_bridge/gen/records.h"
#include "frame/providers.h"
#include "sale_rows.h"

namespace velto::ui::history {

class OrderRows : public SalesModel {
  Q_OBJECT
  QML_ELEMENT
  // The ready scope's shared state (its core) the rows' labels are worded through.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The till's orders as given (OrderRowView or OrderSummaryView maps), in the order shown.
  Q_PROPERTY(QVariantList orders READ orders WRITE set_orders NOTIFY ordersChanged)
 public:
  explicit OrderRows(QObject* parent = nullptr) : SalesModel(parent) {}
  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  QVariantList orders() const { return orders_; }
  void set_orders(const QVariantList& orders);
  // Labels again, in the language in force.
  Q_INVOKABLE void relabel();

 signals:
  void sharedChanged();
  void ordersChanged();

 private:
  QPointer<frame::SharedState> shared_;
  QVariantList orders_;
};

}  // namespace velto::ui::history
