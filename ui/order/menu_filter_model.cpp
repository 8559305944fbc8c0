/*
 * Narrows a shared menu list to the rows one grid shows and lays cart counts over them. The
 * category and search settings decide which source rows pass, while the counts are a copy taken
 * again when the cart signals a change. data() answers the in-cart role from that copy and leaves
 * the other roles to the base proxy, so a new count refreshes tiles without filtering again.
 */
#include "order/menu_filter_model.h"

#include <utility>

namespace velto::ui::order {

MenuFilterModel::MenuFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
  connect(this, &QAbstractItemModel::rowsInserted, this, &MenuFilterModel::countChanged);
  connect(this, &QAbstractItemModel::rowsRemoved, this, &MenuFilterModel::countChanged);
  connect(this, &QAbstractItemModel::modelReset, this, &MenuFilterModel::countChanged);
  connect(this, &QAbstractItemModel::layoutChanged, this, &MenuFilterModel::countChanged);
}

void MenuFilterModel::set_items(MenuItemListModel* items) {
  if (items_ == items) return;
  items_ = items;
  setSourceModel(items);
  emit itemsChanged();
  emit countChanged();
}

void MenuFilterModel::set_cart(CartNotifier* cart) {
  if (cart_ == cart) return;
  // The former cart must be unlinked first, or its changes would go on triggering reads here.
  disconnect(cart_link_);
  cart_ = cart;
  if (cart_) cart_link_ = connect(cart_, &CartNotifier::changed, this, [this] { read_counts(); });
  read_counts();
  emit cartChanged();
}

void MenuFilterModel::read_counts() {
  const QHash<QString, qint64> now = cart_ ? cart_->counts() : QHash<QString, qint64>{};
  if (now == counts_) return;
  // The new counts are in place before the loop, because a view may call data() as soon as
  // dataChanged goes out.
  const QHash<QString, qint64> old = std::exchange(counts_, now);
  for (int i = 0; i < rowCount(); ++i) {
    const QString id = QSortFilterProxyModel::data(index(i, 0), MenuItemListModel::IdRole).toString();
    // An id missing from a hash reads as 0, so a first line (0 to 2) and a removed one (2 to 0)
    // both signal.
    if (old.value(id) != counts_.value(id)) emit dataChanged(index(i, 0), index(i, 0), {MenuItemListModel::InCartRole});
  }
}

QVariant MenuFilterModel::data(const QModelIndex& index, int role) const {
  if (role != MenuItemListModel::InCartRole) return QSortFilterProxyModel::data(index, role);
  return counts_.value(QSortFilterProxyModel::data(index, MenuItemListModel::IdRole).toString());
}

void MenuFilterModel::set_category_id(const QString& category_id) {
  if (category_id == category_) return;
  category_ = category_id;
  invalidateFilter();
  emit filterChanged();
  emit countChanged();
}

void MenuFilterModel::set_search(const QString& search) {
  if (search == search_text_) return;
  search_text_ = search;
  const QString folded = search.trimmed().toLower();
  // Typing "tea " after "tea" changes the typed text but folds to the same word, so the rows are
  // not filtered again.
  if (folded != search_) {
    search_ = folded;
    invalidateFilter();
    emit countChanged();
  }
  emit filterChanged();
}

bool MenuFilterModel::filterAcceptsRow(int row, const QModelIndex&) const {
  if (!items_ || row < 0 || row >= items_->rows().size()) return false;
  const core_bridge::MenuItemView& item = items_->rows()[row];
  if (!item.is_active) return false;
  // Search text overrides the category: while there is some, matches come from the whole active
  // menu.
  if (!search_.isEmpty()) return items_->folded_name(item.id).contains(search_);
  return category_.isEmpty() || item.category_id == category_;
}

}  // namespace velto::ui::order
