// The cart's lines as rows (by key): changed in place, moved, inserted and removed, never reset.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/gen/records.h"

namespace velto::ui::order {

class CartLineListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by its cart")
  // How many lines the cart holds (a line of 3 counts once).
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
 public:
  enum Role { KeyRole = Qt::UserRole + 1, NameRole, QtyRole, LineTotalRole, KindRole, LineRole };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QList<core_bridge::CartLineView>& rows() const { return rows_; }
  void apply(const QList<core_bridge::CartLineView>& next);

 signals:
  void countChanged();

 private:
  QList<core_bridge::CartLineView> rows_;
};

}  // namespace velto::ui::order
