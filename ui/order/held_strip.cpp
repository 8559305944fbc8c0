/*
 * Turns held orders and the live cart into numbered tabs, keeps the order they were dragged into,
 * and passes on what is done to a tab. A change in the order notifier, the cart or the shared
 * HeldStripOrder calls rebuild, which makes the tabs afresh, reconciles them with the saved ids
 * and lets show update the rows. A drag takes the same path: move only writes the saved order,
 * whose signal rebuilds each strip. Numbers come from the starts alone, so a drag leaves them as
 * they are. Opening, renaming, discarding and assigning a table go through HeldOrders and leave
 * shown_ alone.
 */
#include "order/held_strip.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

#include "core_bridge/gen/stubs.h"
#include "history/manager_prompt.h"
#include "order/cart_notifier.h"
#include "order/held_orders.h"
#include "order/held_tabs_model.h"
#include "order/order_notifier.h"
#include "order/sell_rules.h"

namespace velto::ui::order {

namespace {

// The instant of an RFC 3339 text in milliseconds since the epoch; none when it does not read.
// Fractions of any length are cut to milliseconds.
std::optional<qint64> instant_of(const QString& text) {
  // Groups: 1 the date and time, 2 the fraction's digits, 3 the zone. The zone is required, so a
  // local time without one gives no instant and is compared as text.
  static const QRegularExpression shape(
      QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}[Tt ]\d{2}:\d{2}:\d{2})(?:\.(\d+))?([Zz]|[+-]\d{2}:\d{2})$)"));
  const auto m = shape.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  // Padding before the cut gives exactly three digits: "5" becomes "500", "123456" becomes "123",
  // and no fraction becomes "000".
  const QString fraction = (m.captured(2) + QStringLiteral("000")).left(3);
  QString zone = m.captured(3);
  if (zone.compare(QStringLiteral("z"), Qt::CaseInsensitive) == 0) zone = QStringLiteral("Z");
  QString base = m.captured(1);
  // Index 10 is the separator after the ten characters of the date; the pattern also lets "t" or a
  // space through there.
  base[10] = u'T';
  const QDateTime at = QDateTime::fromString(base + u'.' + fraction + zone, Qt::ISODateWithMs);
  // The pattern checks digits, not ranges, so a month 13 gets this far and is turned away here.
  if (!at.isValid()) return std::nullopt;
  return at.toMSecsSinceEpoch();
}

bool starts_before(const HeldTab& a, const HeldTab& b) {
  const auto x = instant_of(a.started_at);
  const auto y = instant_of(b.started_at);
  if (x && y && *x != *y) return *x < *y;
  return a.started_at < b.started_at;
}

}  // namespace

QList<HeldTab> held_tabs_by_start(const QList<HeldTab>& tabs) {
  QList<HeldTab> out = tabs;
  std::stable_sort(out.begin(), out.end(), starts_before);
  return out;
}

// Numbers a sorted copy, so the order of the list passed in matters only between tabs whose starts
// tie.
QHash<QString, int> held_tab_numbers(const QList<HeldTab>& tabs) {
  QHash<QString, int> out;
  int n = 0;
  for (const HeldTab& t : held_tabs_by_start(tabs)) out.insert(t.id, ++n);
  return out;
}

// Works on ids and looks the tabs up at the end, so each id comes out once; if two tabs share an
// id, the later one in the list is kept.
QList<HeldTab> reconcile_held_order(const QList<QString>& saved, const QList<HeldTab>& tabs) {
  QHash<QString, HeldTab> by_id;
  for (const HeldTab& t : tabs) by_id.insert(t.id, t);
  QList<QString> order;
  for (const QString& id : saved) {
    // Only this local copy loses the ids without a tab. The saved list keeps them, so an order
    // that goes and returns gets its old place back unless a drag has replaced the list meanwhile.
    if (by_id.contains(id) && !order.contains(id)) order.append(id);
  }
  const QList<HeldTab> chronological = held_tabs_by_start(tabs);
  for (qsizetype i = 0; i < chronological.size(); ++i) {
    const QString& id = chronological[i].id;
    if (order.contains(id)) continue;
    qsizetype at = 0;
    // Going in start order means every earlier tab is already in the list, saved or just inserted,
    // so the step to i - 1 finds it. Only the earliest tab finds nothing and goes to 0. With c, a,
    // b saved and d starting between b and c, d follows b at index 2 and lands at 3: c, a, b, d.
    for (qsizetype j = i - 1; j >= 0; --j) {
      const qsizetype k = order.indexOf(chronological[j].id);
      if (k >= 0) {
        at = k + 1;
        break;
      }
    }
    order.insert(at, id);
  }
  QList<HeldTab> out;
  for (const QString& id : order) out.append(by_id.value(id));
  return out;
}

QList<QString> moved_held_order(QList<QString> ids, int from, int to) {
  if (from < 0 || from >= ids.size()) return ids;
  const QString id = ids.takeAt(from);
  // The size is read after takeAt, so the upper bound means the end of the shortened list. Moving
  // 0 to 9 in a, b, c leaves b, c, clamps 9 to 2 and gives b, c, a.
  ids.insert(std::clamp(to, 0, static_cast<int>(ids.size())), id);
  return ids;
}

std::optional<QString> held_chip_title(const std::optional<QString>& name, const std::optional<QString>& table_label) {
  // An empty label counts as none, so no title ends in a dangling separator.
  const bool has_label = table_label && !table_label->isEmpty();
  if (!has_label) return name;
  if (!name) return table_label;
  return *name + QStringLiteral(" · ") + *table_label;
}

std::optional<QString> held_custom_name(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || looks_like_time_label(t)) return std::nullopt;
  return t;
}

QString held_list_line(int number, const std::optional<QString>& title, const std::optional<QString>& started_by) {
  QStringList parts{QStringLiteral("#") + QString::number(number)};
  if (title && !title->trimmed().isEmpty()) parts.append(title->trimmed());
  if (started_by && !started_by->isEmpty()) parts.append(*started_by);
  return parts.join(QStringLiteral(" · "));
}

HeldStripOrder* HeldStripOrder::instance() {
  // Made on first use, without a parent and never deleted, so it outlives the models connected to
  // it.
  static HeldStripOrder* one = new HeldStripOrder(nullptr);
  return one;
}

void HeldStripOrder::set_order(const QList<QString>& ids) {
  // A chip dropped back where it was gives the same list, and no strip rebuilds. Otherwise the
  // list must be stored before the signal, because rebuild reads it back through order().
  if (ids == order_) return;
  order_ = ids;
  emit changed();
}

HeldTabsModel::HeldTabsModel(QObject* parent) : frame::KeyedListModel(parent) {
  connect(HeldStripOrder::instance(), &HeldStripOrder::changed, this, &HeldTabsModel::rebuild);
}

QVariant HeldTabsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_.size()) return {};
  const HeldTab& t = shown_[index.row()];
  switch (role) {
    case IdRole: return t.id;
    case TitleRole: return t.title ? QVariant(*t.title) : QVariant();
    // The number is kept beside the tabs, not in HeldTab, so a change of number alone does not
    // make a tab unequal; show has to announce it.
    case NumberRole: return numbers_.value(t.id);
    case StartedByRole: return t.started_by ? QVariant(*t.started_by) : QVariant();
    case ItemCountRole: return t.item_count;
    case LiveRole: return t.is_live;
    case RenameRole: return t.can_rename;
    case DiscardRole: return t.can_discard;
    default: return {};
  }
}

QHash<int, QByteArray> HeldTabsModel::roleNames() const {
  return {{IdRole, "tabId"},        {TitleRole, "title"},       {NumberRole, "number"},
          {StartedByRole, "startedBy"}, {ItemCountRole, "itemCount"}, {LiveRole, "isLive"},
          {RenameRole, "canRename"}, {DiscardRole, "canDiscard"}};
}

OrderNotifier* HeldTabsModel::order() const { return order_; }

CartNotifier* HeldTabsModel::cart() const { return cart_; }

void HeldTabsModel::set_order(OrderNotifier* order) {
  if (order_ == order) return;
  // Without this the previous notifier would go on triggering rebuilds after being replaced. On
  // the first call the link is empty and nothing is disconnected.
  disconnect(order_link_);
  order_ = order;
  if (order_) order_link_ = connect(order_, &OrderNotifier::changed, this, &HeldTabsModel::rebuild);
  emit sourcesChanged();
  rebuild();
}

void HeldTabsModel::set_cart(CartNotifier* cart) {
  if (cart_ == cart) return;
  disconnect(cart_link_);
  cart_ = cart;
  if (cart_) cart_link_ = connect(cart_, &CartNotifier::changed, this, &HeldTabsModel::rebuild);
  emit sourcesChanged();
  rebuild();
}

int HeldTabsModel::held_count() const {
  return static_cast<int>(std::count_if(shown_.begin(), shown_.end(), [](const HeldTab& t) { return !t.is_live; }));
}

QList<HeldTab> HeldTabsModel::made() const { return held_tabs_of(order_, cart_); }

QList<HeldTab> held_tabs_of(const OrderNotifier* order, const CartNotifier* cart) {
  QList<HeldTab> out;
  // Without an order notifier even a cart with lines gets no tab, since its table label needs the
  // floor layout from order->facts().
  if (!order) return out;
  for (const auto& d : order->held()->drafts()) {
    HeldTab t;
    t.id = d.id;
    t.started_at = d.created_at;
    t.item_count = d.item_count;
    t.title = held_chip_title(held_custom_name(d.name), d.table_label);
    if (d.started_by_other) t.started_by = d.created_by_name;
    // can_discard also tells open whether the order is free to go to its table.
    t.can_rename = t.can_discard = !d.resumed_elsewhere;
    t.table_id = d.table_id;
    out.append(t);
  }
  if (cart && !cart->disposed() && cart->lines()->rowCount() > 0) {
    HeldTab t;
    // A cart resumed from a held order keeps that order's id, so its chip keeps its place in the
    // saved order when it turns live.
    t.id = cart->meta().draft_id.value_or(kLiveTabId);
    t.started_at = cart->meta().started_at.value_or(QString());
    t.item_count = cart->totals().item_count;
    t.title = held_chip_title(cart->name(), cart_table_label(cart->table_id(), order->facts()->floor_layout(), cart->meta()));
    t.is_live = true;
    t.can_rename = true;
    out.append(t);
  }
  return out;
}

std::optional<QString> held_tab_label(const QList<HeldTab>& tabs, const QString& id) {
  // Numbers need the whole list, even though one label is returned.
  const QHash<QString, int> numbers = held_tab_numbers(tabs);
  for (const HeldTab& t : tabs) {
    if (t.id == id || (id.isEmpty() && t.id == kLiveTabId)) return held_list_line(numbers.value(t.id), t.title, std::nullopt);
  }
  return std::nullopt;
}

void HeldTabsModel::show(const QList<HeldTab>& next) {
  const qsizetype before = shown_.size();
  const QHash<QString, int> numbers = held_tab_numbers(next);
  const bool renumbered = numbers != numbers_;
  // Set before the rows change, so that a view reading NumberRole during the row signals already
  // gets the new numbers.
  numbers_ = numbers;
  apply_keyed(shown_, next, [](const HeldTab& t) { return t.id; });
  // A new order can renumber tabs that are otherwise equal: when one starting at 09:00 joins those
  // of 10:00 and 10:05, their numbers go from 1 and 2 to 2 and 3. Sent after apply_keyed so that
  // the range fits the new rows.
  if (renumbered && !shown_.isEmpty()) emit dataChanged(index(0), index(static_cast<int>(shown_.size()) - 1), {NumberRole});
  if (before != shown_.size()) emit countChanged();
}

void HeldTabsModel::rebuild() { show(reconcile_held_order(HeldStripOrder::instance()->order(), made())); }

void HeldTabsModel::move(int from, int to) {
  // The indexes refer to the rows on show, so the full shown list, live tab included, becomes the
  // saved order, and ids not on show are dropped from it.
  QList<QString> ids;
  for (const HeldTab& t : shown_) ids.append(t.id);
  HeldStripOrder::instance()->set_order(moved_held_order(ids, from, to));
}

void HeldTabsModel::open(const QString& id) {
  if (!order_ || !cart_) return;
  for (const HeldTab& t : shown_) {
    if (t.id != id || t.is_live) continue;
    // Held on a table and free: that table's cart takes it.
    if (t.table_id && t.can_discard) {
      // The answer may come after this model is gone; the guarded pointer then makes the callback
      // do nothing.
      const QPointer<HeldTabsModel> self(this);
      return order_->held()->resume(id, std::nullopt, false, [self](std::optional<HeldOrders::Resumed> r) {
        if (self && r && r->table_id) emit self->openedOnTable(*r->table_id);
      });
    }
    // Also taken by an order on a table that is open on another terminal, because it failed the
    // test for being free.
    return order_->held()->resume(id, cart_->table_id(), true);
  }
}

void HeldTabsModel::discard(const QString& id, history::ManagerPrompts* prompts) {
  if (!order_) return;
  const QPointer<history::ManagerPrompts> host(prompts);
  // Copied, as are the id and the guarded prompt host, so the callback does not depend on this
  // model still existing.
  const core_bridge::CoreHandle core = order_->core();
  order_->held()->discard(id, [host, core, id](const QString& reason, HeldOrders::ApprovalAnswer answer) {
    // With no host left to show the prompt, the request is still answered, with no approval.
    if (!host) return answer(std::nullopt);
    history::ManagerAsk ask;
    ask.act = QStringLiteral("discard");
    ask.text = reason;
    // The approval is asked for this act on this draft id, with the PIN the prompt hands in.
    ask.approve = [id](const core_bridge::CoreHandle& c, const QString& pin) {
      return core_bridge::api::approve_draft_act(c, pin, QStringLiteral("discard"), id);
    };
    host->show(history::ask_manager(core, std::move(ask),
                                    [answer](const std::optional<core_bridge::ApprovalView>& a) { answer(a); }, host));
  });
}

void HeldTabsModel::rename(const QString& id, const QString& name) {
  if (order_) order_->held()->rename(id, name.trimmed());
}

}  // namespace velto::ui::order

namespace velto::ui::order {

namespace {

// Undefined, null and empty values from QML all become none, so callers have a single form of "no
// table" to compare.
std::optional<QString> text_of(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return std::nullopt;
  const QString t = v.toString();
  if (t.isEmpty()) return std::nullopt;
  return t;
}

}  // namespace

QVariantList HeldTabsModel::listed() const {
  QList<HeldTab> tabs = shown_;
  // Sorts a copy by number, so the list ignores dragging: chips shown as c, a, b are listed as a,
  // b, c.
  std::stable_sort(tabs.begin(), tabs.end(),
                   [this](const HeldTab& a, const HeldTab& b) { return numbers_.value(a.id) < numbers_.value(b.id); });
  QVariantList out;
  for (const HeldTab& t : tabs) {
    const int number = numbers_.value(t.id);
    out.append(QVariantMap{{QStringLiteral("tabId"), t.id},
                           {QStringLiteral("number"), number},
                           {QStringLiteral("line"), held_list_line(number, t.title, t.started_by)},
                           {QStringLiteral("title"), t.title ? QVariant(*t.title) : QVariant()},
                           {QStringLiteral("itemCount"), t.item_count},
                           {QStringLiteral("isLive"), t.is_live},
                           {QStringLiteral("canRename"), t.can_rename},
                           {QStringLiteral("canDiscard"), t.can_discard}});
  }
  return out;
}

QString HeldTabsModel::customNameOf(const QString& id) const {
  if (!order_) return {};
  // Read from the draft and not from the tab, whose title may have the table's label joined on.
  for (const auto& d : order_->held()->drafts()) {
    if (d.id == id) return held_custom_name(d.name).value_or(QString());
  }
  return {};
}

QVariant HeldTabsModel::tableIdOf(const QString& id) const {
  if (!order_) return {};
  for (const auto& d : order_->held()->drafts()) {
    if (d.id == id && d.table_id) return *d.table_id;
  }
  return {};
}

QVariant HeldTabsModel::tableLabelOf(const QString& id) const {
  if (!order_) return {};
  for (const auto& d : order_->held()->drafts()) {
    if (d.id == id && d.table_label && !d.table_label->isEmpty()) return *d.table_label;
  }
  return {};
}

void HeldTabsModel::assignTable(const QString& id, const QVariant& tableId, const QVariant& tableLabel) {
  if (!order_) return;
  const std::optional<QString> table = text_of(tableId);
  // Both sides go through text_of, so picking no table for an order that has none also stops here.
  if (table == text_of(tableIdOf(id))) return;
  order_->held()->assign_table(id, table, table ? text_of(tableLabel) : std::nullopt);
}

QVariantList HeldTabsModel::tableChoices(const QVariant& currentTableId) const {
  QVariantList out;
  if (!order_ || !order_->facts()->floor_layout()) return out;
  const std::optional<QString> current = text_of(currentTableId);
  for (const auto& t : order_->facts()->floor_layout()->tables) {
    out.append(QVariantMap{{QStringLiteral("id"), t.id},
                           {QStringLiteral("label"), t.label},
                           {QStringLiteral("free"), t.status == QLatin1String("free") || (current && *current == t.id)}});
  }
  return out;
}

}  // namespace velto::ui::order
