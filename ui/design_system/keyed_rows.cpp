/*
 * Looks rows up through the model's own roleNames and data, and turns a QML list of maps into
 * keyed rows. Both setters store their value, rebuild the whole row list and hand it to
 * apply_keyed, so items and key may be set in either order.
 */
#include "design_system/keyed_rows.h"

namespace velto::ui {

QVariant KeyedListModel::rowAt(int row) const {
  if (row < 0 || row >= size()) return {};
  QVariantMap values;
  const QHash<int, QByteArray> roles = roleNames();
  for (auto it = roles.cbegin(); it != roles.cend(); ++it) values.insert(QString::fromUtf8(it.value()), data(index(row), it.key()));
  return values;
}

int KeyedListModel::placeOf(const QString& role, const QVariant& key) const {
  const QHash<int, QByteArray> roles = roleNames();
  const int r = roles.key(role.toUtf8(), -1);
  if (r < 0 || !key.isValid()) return -1;
  for (int i = 0; i < size(); ++i)
    if (data(index(i), r) == key) return i;
  return -1;
}

QVariant KeyedListModel::rowOf(const QString& role, const QVariant& key) const { return rowAt(placeOf(role, key)); }

void VeltoKeyedList::setItems(const QVariantList& items) {
  items_ = items;
  // Applied before the signal, so a handler of itemsChanged already reads the new rows.
  apply();
  emit itemsChanged();
}

void VeltoKeyedList::setKey(const QString& key) {
  if (key == key_) return;
  key_ = key;
  apply();
  emit keyChanged();
}

void VeltoKeyedList::apply() {
  QList<Row> next;
  next.reserve(items_.size());
  for (qsizetype i = 0; i < items_.size(); ++i) {
    const QVariantMap item = items_[i].toMap();
    const QVariant key = item.value(key_);
    // A map without the member at place 2 is keyed "#2"; put another ahead of it and it becomes
    // "#3", so such rows are matched by position.
    next.append({key.isValid() ? key.toString() : QStringLiteral("#%1").arg(i), item});
  }
  apply_keyed(rows_, next, [](const Row& r) { return r.key; });
}

QVariant VeltoKeyedList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size() || role != Qt::UserRole) return {};
  return rows_[index.row()].item;
}

QHash<int, QByteArray> VeltoKeyedList::roleNames() const { return {{Qt::UserRole, "entry"}}; }

}  // namespace velto::ui
