#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "frame/keyed_rows.h"
#include "history/manager_prompt.h"
#include "order/held_strip.h"

namespace velto::ui::order {

class HeldTabsModel : public frame::KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  // The order notifier whose held orders make the tabs; null: no tabs.
  Q_PROPERTY(velto::ui::order::OrderNotifier* order READ order WRITE set_order NOTIFY sourcesChanged)
  // The sell screen's cart: its tab when it has lines, and where an opened held order resumes.
  Q_PROPERTY(velto::ui::order::CartNotifier* cart READ cart WRITE set_cart NOTIFY sourcesChanged)
  // How many tabs are held orders (the live cart's tab not counted).
  Q_PROPERTY(int heldCount READ held_count NOTIFY countChanged)
 public:
  enum Role { IdRole = Qt::UserRole + 1, TitleRole, NumberRole, StartedByRole, ItemCountRole, LiveRole, RenameRole, DiscardRole };
  explicit HeldTabsModel(QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Defined where the notifiers are complete: their pointers convert from QObject there.
  OrderNotifier* order() const;
  void set_order(OrderNotifier* order);
  CartNotifier* cart() const;
  void set_cart(CartNotifier* cart);
  const QList<HeldTab>& tabs() const { return shown_; }
  int held_count() const;

  // Rebuilds the tabs from the sources (the models' rows move, change, come and go by id).
  Q_INVOKABLE void rebuild();
  // A chip dragged from `from` to `to` (counted without it).
  Q_INVOKABLE void move(int from, int to);
  // Opens the tab's held order (nothing for the live tab).
  Q_INVOKABLE void open(const QString& id);
  // Discards the held order once the core allows it; when it asks for a manager, the manager's PIN
  // is asked through `prompts` (dismissed: nothing is discarded).
  Q_INVOKABLE void discard(const QString& id, velto::ui::history::ManagerPrompts* prompts);
  // Renames the held order (blank clears its name).
  Q_INVOKABLE void rename(const QString& id, const QString& name);
  // The tabs as the folded strip's list shows them, lowest number first: each a map of tabId,
  // number, line, title, itemCount, isLive, canRename and canDiscard.
  Q_INVOKABLE QVariantList listed() const;
  // A held order's own name as its rename sheet starts with it ("" when none or a time label).
  Q_INVOKABLE QString customNameOf(const QString& id) const;
  // The table a held order sits on: its id and label (undefined when off the floor).
  Q_INVOKABLE QVariant tableIdOf(const QString& id) const;
  Q_INVOKABLE QVariant tableLabelOf(const QString& id) const;
  // Puts the held order on the table picked (an undefined or empty id: off its table); a pick of the
  // table it already sits on does nothing.
  Q_INVOKABLE void assignTable(const QString& id, const QVariant& tableId, const QVariant& tableLabel);
  // The floor's tables a held order can be put on, in the floor's order: maps of id, label and
  // `free` (the table is free, or it is `currentTableId`).
  Q_INVOKABLE QVariantList tableChoices(const QVariant& currentTableId) const;

 signals:
  void sourcesChanged();
  // A held order on a table was opened there: that table's cart holds it now.
  void openedOnTable(const QString& tableId);

 protected:
  qsizetype size() const override { return shown_.size(); }

 private:
  QList<HeldTab> made() const;
  void show(const QList<HeldTab>& next);

  QPointer<OrderNotifier> order_;
  QPointer<CartNotifier> cart_;
  QList<HeldTab> shown_;
  QHash<QString, int> numbers_;
  QMetaObject::Connection order_link_, cart_link_;
};

}  // namespace velto::ui::order
