// The matches as rows: id, name, phone (the shown phone or ""), balanceLabel, pending, isMember,
// customer (the whole customerView). Changed row by row in place (never reset): other matches at a
// row's place change that row's data.
#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/gen/records.h"
#include "frame/keyed_rows.h"

namespace velto::ui::checkout {

class CustomerRows : public frame::KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by its sheet")
 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, PhoneRole, BalanceLabelRole, PendingRole, MemberRole, CustomerRole };
  using frame::KeyedListModel::KeyedListModel;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void apply(const QList<core_bridge::CustomerView>& next);
  const QList<core_bridge::CustomerView>& rows() const { return rows_; }

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  QList<core_bridge::CustomerView> rows_;
};

}  // namespace velto::ui::checkout
