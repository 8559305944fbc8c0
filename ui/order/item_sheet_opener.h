// Opens the item sheet of a menu item: reads what the item allows (its add-ons and its option
// groups; empty lists when they cannot be read, and a failed group read says
// "order.options_unavailable"), then hands QML a ready `ItemSheet` to lay out as a bottom sheet
// (phone) or a side-panel page (tablet). A combo item asks for the combo sheet instead; an edited
// line whose item left the menu says "order.edit_failed". GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "order/combo_sheet.h"
#include "order/item_sheet.h"
#include "frame/calls.h"
#include "order/order_notifier.h"

namespace velto::ui::order {

class OrderNotifier;

class ItemSheetOpener : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The order notifier whose core reads the item's add-ons and groups; null: nothing opens.
  Q_PROPERTY(velto::ui::order::OrderNotifier* order READ order WRITE set_order NOTIFY orderChanged)
  // The folder of the store (step animations are played only from its own folders).
  Q_PROPERTY(QString storeFolder READ store_folder WRITE set_store_folder NOTIFY orderChanged)
 public:
  using QObject::QObject;
  OrderNotifier* order() const { return order_; }
  void set_order(OrderNotifier* order);
  QString store_folder() const { return store_folder_; }
  void set_store_folder(const QString& folder);

  // A new line of `itemId` for the cart of `tableId` (null: the walk-in cart).
  Q_INVOKABLE void open(const QString& itemId, const QVariant& tableId);
  // The same for a tile's tap: `done` runs once the sheet was handed on (or nothing opened), after
  // the item's two reads, so the sell screen's one-action guard holds over them.
  void open_then(const QString& item_id, const std::optional<QString>& table_id, frame::Done done);
  // The cart line `lineKey` of that cart, edited.
  Q_INVOKABLE void edit(const QString& lineKey, const QVariant& tableId);
  // The pick at `index` of a combo sheet, customised: the item sheet in its pick mode.
  Q_INVOKABLE void customise(velto::ui::order::ComboSheet* combo, int index, const QVariant& tableId);
  // Opens with everything given (a combo pick's customising, tests).
  void open_with(ItemInputs inputs);

 signals:
  void orderChanged();
  // A sheet to show; QML owns it from here (it destroys it when the sheet closed).
  void sheetReady(velto::ui::order::ItemSheet* sheet);
  void comboRequested(const QString& comboId, const QVariant& tableId);

 private:
  void load(const core_bridge::MenuItemView& item, std::optional<QString> table_id,
            std::optional<core_bridge::CartLineView> line, std::optional<core_bridge::ComboPickInput> pick = {},
            frame::Done done = {});

  QPointer<OrderNotifier> order_;
  QString store_folder_;
};

}  // namespace velto::ui::order
