/*
 * Serves the menu's items to views by role and, on a new load, updates the rows and rebuilds two
 * lookups keyed by item id. Folded names and picture sources are worked out in apply(), so data()
 * and the grids' filters only look them up.
 */
#include "order/menu_item_list_model.h"

#include "order/sell_rules.h"

namespace velto::ui::order {

QVariant MenuItemListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
  const core_bridge::MenuItemView& item = rows_[index.row()];
  switch (role) {
    case IdRole: return item.id;
    case Qt::DisplayRole:
    case NameRole: return item.name;
    case PriceRole: return item.base_price_minor;
    case CategoryRole: return item.category_id.value_or(QString());
    case ImageRole: return pictures_.value(item.id);
    case KindRole: return item.kind;
    case ActiveRole: return item.is_active;
    // This list knows no cart, so it answers 0; a grid's filter replaces the answer with its own
    // count.
    case InCartRole: return qint64{0};
    case ItemRole: return QVariant::fromValue(item);
    default: return {};
  }
}

QHash<int, QByteArray> MenuItemListModel::roleNames() const {
  return {{IdRole, "itemId"},     {NameRole, "name"},     {PriceRole, "priceMinor"},
          {CategoryRole, "categoryId"}, {ImageRole, "picture"}, {KindRole, "kind"},
          {ActiveRole, "active"}, {InCartRole, "inCart"}, {ItemRole, "item"}};
}

void MenuItemListModel::apply(const QList<core_bridge::MenuItemView>& next) {
  apply_keyed(rows_, next, [](const core_bridge::MenuItemView& row) { return row.id; });
  // Both lookups start empty, so an item gone from the menu or a picture taken away leaves no
  // stale entry.
  folded_.clear();
  pictures_.clear();
  for (const core_bridge::MenuItemView& item : rows_) {
    folded_.insert(item.id, item.name.toLower());
    const QString picture = tile_image_source(item.image_path.value_or(QString()), images_dir_);
    if (!picture.isEmpty()) pictures_.insert(item.id, picture);
  }
}

}  // namespace velto::ui::order
