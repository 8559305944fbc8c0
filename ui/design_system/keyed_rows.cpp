#include "design_system/keyed_rows.h"

namespace velto::ui {

void VeltoKeyedList::setItems(const QVariantList& items) {
  items_ = items;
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
