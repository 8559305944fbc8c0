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

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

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

}  // namespace velto::ui::order
