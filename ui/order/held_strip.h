// The held orders at the head of the sell cart: one tab per held order and one for the cart being
// edited, numbered by when each order started, shown in the order the teller dragged them into.
//
// Numbering (`held_tab_numbers`): the tabs sorted by start, earliest first, numbered from 1. Starts
// compare as instants (any fraction, "Z" or an offset); equal instants, and texts that do not read
// as times, compare as texts; the sort is stable. An empty start numbers first.
//
// Display order (`reconcile_held_order`): the saved order of ids without the ids that have no tab;
// then, in start order, each tab not in it goes right after the nearest earlier-started tab that is,
// else first. The saved order changes only when a chip is dragged (`HeldStripOrder`, one for the
// app's run, never stored).
//
// `HeldTabsModel` makes the tabs of one cart from the order notifier's held orders and the cart:
//   - a held order: its id, start, item count, title (its own name unless a time label, and its
//     table's label, joined by " · "), who started it when another user did; rename and discard
//     unless it is open on another terminal;
//   - the cart, when it has lines: the held order it came from (else "__current__"), its start (else
//     ""), the totals' item count, its name and table label; rename, no discard.
// Opening a held order resumes it into this cart, parking what the cart holds; one held on a table
// (and free) goes to that table's cart instead (`openedOnTable`). GUI thread only.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "frame/keyed_rows.h"
#include "history/manager_prompt.h"

namespace velto::ui::order {

class CartNotifier;
class OrderNotifier;

struct HeldTab {
  QString id;
  QString started_at;
  std::optional<QString> title;
  std::optional<QString> started_by;
  qint64 item_count = 0;
  bool is_live = false;
  bool can_rename = false;
  bool can_discard = false;
  std::optional<QString> table_id;
  bool operator==(const HeldTab&) const = default;
};

inline const QString kLiveTabId = QStringLiteral("__current__");

// The tabs in start order (stable).
QList<HeldTab> held_tabs_by_start(const QList<HeldTab>& tabs);
// Tab id to its number, from 1.
QHash<QString, int> held_tab_numbers(const QList<HeldTab>& tabs);
// The tabs in display order.
QList<HeldTab> reconcile_held_order(const QList<QString>& saved, const QList<HeldTab>& tabs);
// The ids after the one at `from` was dropped at `to` (counted without it; clamped).
QList<QString> moved_held_order(QList<QString> ids, int from, int to);
// The name and the table's label as a chip shows them: both joined by " · ", or either alone.
std::optional<QString> held_chip_title(const std::optional<QString>& name, const std::optional<QString>& table_label);
// The trimmed text; none when blank or a time label.
std::optional<QString> held_custom_name(const QString& text);
// A row of the folded strip's list: "#" and the number, the trimmed title when not blank and who
// started it when another user did, joined by " · ".
QString held_list_line(int number, const std::optional<QString>& title, const std::optional<QString>& started_by);
// The tabs of the order's held orders and of `cart` when it holds lines (the live tab), as the
// strip makes them.
QList<HeldTab> held_tabs_of(const OrderNotifier* order, const CartNotifier* cart);
// What the strip calls the tab `id` among `tabs` ("#2", "#1 · Mona"; the live tab answers to its
// draft id or, without one, to an empty id); none when no tab is that one.
std::optional<QString> held_tab_label(const QList<HeldTab>& tabs, const QString& id);

// The teller's order of the chips, for the app's run.
class HeldStripOrder : public QObject {
  Q_OBJECT
 public:
  static HeldStripOrder* instance();
  const QList<QString>& order() const { return order_; }
  void set_order(const QList<QString>& ids);
  // For tests: back to no order.
  void reset() { set_order({}); }

 signals:
  void changed();

 private:
  using QObject::QObject;
  QList<QString> order_;
};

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
