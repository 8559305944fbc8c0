// Opens the combo sheet: reads the combo's definition and, without a draft, a new draft (both
// sync core reads). A failure says the core's text (danger, "xmark.circle") and opens nothing; no
// definition says "combo.unavailable" (warning); no draft starts one of quantity 1 and no picks. A
// combo line of the cart opens with the draft the core keeps for it. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "order/combo_sheet.h"
#include "order/order_notifier.h"

namespace velto::ui::order {

class ComboSheetOpener : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The order notifier whose core reads the combo and its draft; null: nothing opens.
  Q_PROPERTY(velto::ui::order::OrderNotifier* order READ order WRITE set_order NOTIFY orderChanged)
 public:
  using QObject::QObject;
  OrderNotifier* order() const { return order_; }
  void set_order(OrderNotifier* order) {
    if (order_ == order) return;
    order_ = order;
    emit orderChanged();
  }

  Q_INVOKABLE void open(const QString& comboId, const QVariant& tableId);
  // The combo line `lineKey` of the cart of `tableId`, edited.
  Q_INVOKABLE void edit(const QString& lineKey, const QVariant& tableId);
  // The item sheet's result when it is a combo draft (its meal upgrade); anything else is ignored.
  Q_INVOKABLE void openDraft(const QVariant& draft, const QVariant& tableId);
  // With a draft already made (the item sheet's meal upgrade).
  void open_with(const QString& combo_id, std::optional<core_bridge::ComboDraft> draft, std::optional<QString> table_id);

 signals:
  void orderChanged();
  void sheetReady(velto::ui::order::ComboSheet* sheet);

 private:
  void open_now(const QString& combo_id, std::optional<core_bridge::ComboDraft> draft, std::optional<QString> table_id);

  QPointer<OrderNotifier> order_;
  bool opening_ = false;  // waiting for the menu's build
};

}  // namespace velto::ui::order
