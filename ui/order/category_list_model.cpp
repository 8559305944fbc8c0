/*
 * Serves the category rows and their item counts to views by role, and takes in new lists through
 * `apply`, which signals the rows that changed and then moves the revision. The counts live in a
 * hash beside the rows, keyed by category id.
 */
#include "order/category_list_model.h"

#include <utility>

namespace velto::ui::order {

using core_bridge::CategoryView;

QVariant CategoryListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
  const CategoryView& c = rows_[index.row()];
  switch (role) {
    case IdRole: return c.id;
    case Qt::DisplayRole:
    case NameRole: return c.name;
    case ImageUrlRole: return c.image_url.value_or(QString());
    case ActiveRole: return c.is_active;
    case DisplayOrderRole: return c.display_order;
    case ItemCountRole: return counts_.value(c.id);
    default: return {};
  }
}

QHash<int, QByteArray> CategoryListModel::roleNames() const {
  return {{IdRole, "categoryId"},
          {NameRole, "name"},
          {ImageUrlRole, "imageUrl"},
          {ActiveRole, "active"},
          {DisplayOrderRole, "displayOrder"},
          {ItemCountRole, "itemCount"}};
}

void CategoryListModel::apply(const QList<CategoryView>& next, const QHash<QString, int>& item_counts) {
  // An identical answer leaves the revision alone. A call without counts compares against an empty
  // hash, so it clears counts given earlier.
  if (rows_ == next && counts_ == item_counts) return;
  apply_keyed(rows_, next, [](const CategoryView& row) { return row.id; });
  const QHash<QString, int> old = std::exchange(counts_, item_counts);
  for (int i = 0; i < rows_.size(); ++i) {
    const QString& id = rows_[i].id;
    // A missing count reads as 0, so going from no entry to 0 signals no row, though the revision
    // still moves.
    if (old.value(id) != counts_.value(id)) emit dataChanged(index(i), index(i), {ItemCountRole});
  }
  ++revision_;
  emit revisionChanged();
}

QString CategoryListModel::nameOf(const QString& id) const {
  for (const CategoryView& c : rows_) {
    if (c.id == id) return c.name;
  }
  return {};
}

}  // namespace velto::ui::order
