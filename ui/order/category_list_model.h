// The menu's categories as the sell screen shows them: a list model changed row by row, filled by
// the order notifier's catalog read (`OrderNotifier::categories`), whose chips, category bar and
// fast-sell boxes bind it.
#pragma once

#include <QAbstractListModel>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/gen/records.h"
#include "frame/keyed_rows.h"

namespace velto::ui::order {

// The categories as rows: id, name, imageUrl (empty when none), active, displayOrder and itemCount
// (the count of its items its owner tells; 0 unless told). `revision` moves with every change of
// a row, so a binding that looks a category up by id follows it.
class CategoryListModel : public frame::KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by its notifier")
  // Moves with every change of a row or an item count (from 0), so lookups by id follow it.
  Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, ImageUrlRole, ActiveRole, DisplayOrderRole, ItemCountRole };

  explicit CategoryListModel(QObject* parent = nullptr) : frame::KeyedListModel(parent) {}

  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QList<core_bridge::CategoryView>& rows() const { return rows_; }
  int revision() const { return revision_; }
  // Makes the rows `next` by row changes (by id): kept rows changed in place and moved, new ones
  // inserted, gone ones removed; with the item counts (category id to count) given, rows whose
  // count changed signal too.
  void apply(const QList<core_bridge::CategoryView>& next, const QHash<QString, int>& item_counts = {});
  int item_count(const QString& id) const { return counts_.value(id); }

  // The name of the category with `id` (empty when there is none) and its item count.
  Q_INVOKABLE QString nameOf(const QString& id) const;
  Q_INVOKABLE int itemCountOf(const QString& id) const { return item_count(id); }

 signals:
  void revisionChanged();

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  QList<core_bridge::CategoryView> rows_;
  QHash<QString, int> counts_;
  int revision_ = 0;
};

}  // namespace velto::ui::order
