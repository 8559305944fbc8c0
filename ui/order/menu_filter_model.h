// The items one menu grid shows: active ones of `items`, of the category picked (none: all), whose
// folded name holds the folded search text; each with its count in `cart`, the cart that grid's
// screen shows (none: 0). Each grid has its own, so two screens never share a filter or counts.
#pragma once

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "order/cart_notifier.h"
#include "order/menu_item_list_model.h"

namespace velto::ui::order {

class MenuFilterModel : public QSortFilterProxyModel {
  Q_OBJECT
  QML_ELEMENT
  // The scope's menu items this grid filters; null shows nothing.
  Q_PROPERTY(velto::ui::order::MenuItemListModel* items READ items WRITE set_items NOTIFY itemsChanged)
  // The cart this grid's screen shows, whose counts mark the tiles; null: every count 0.
  Q_PROPERTY(velto::ui::order::CartNotifier* cart READ cart WRITE set_cart NOTIFY cartChanged)
  // The id of the category picked; "" shows every category.
  Q_PROPERTY(QString categoryId READ category_id WRITE set_category_id NOTIFY filterChanged)
  // The search text as typed; matched folded against the items' names, "" matches all.
  Q_PROPERTY(QString search READ search WRITE set_search NOTIFY filterChanged)
  // How many items the grid shows now.
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  explicit MenuFilterModel(QObject* parent = nullptr);
  MenuItemListModel* items() const { return items_; }
  void set_items(MenuItemListModel* items);
  CartNotifier* cart() const { return cart_; }
  void set_cart(CartNotifier* cart);
  QString category_id() const { return category_; }
  void set_category_id(const QString& category_id);
  QString search() const { return search_text_; }
  void set_search(const QString& search);
  int count() const { return rowCount(); }
  // The row's values; InCartRole: its item's count in the cart.
  QVariant data(const QModelIndex& index, int role) const override;

 signals:
  void itemsChanged();
  void cartChanged();
  void filterChanged();
  void countChanged();

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

 private:
  // Takes the cart's counts; only rows whose count moved signal.
  void read_counts();

  QPointer<MenuItemListModel> items_;
  QPointer<CartNotifier> cart_;
  QMetaObject::Connection cart_link_;
  QHash<QString, qint64> counts_;
  QString category_;
  QString search_text_;
  QString search_;  // folded
};

}  // namespace velto::ui::order
