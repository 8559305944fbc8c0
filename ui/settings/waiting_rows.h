// The waiting commands (all of them, in outbox order) as list rows for the sync screen's list: a
// reload that finds the same commands changes no row, so the rows in view stay as they are. Roles:
// itemId, opType, opKey (the operation's text key, "" for none), stamp (when it was made, as the
// core formats it, read for the rows asked for and kept while the command's time stays), attempts
// and status.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/gen/records.h"
#include "frame/keyed_rows.h"

namespace velto::ui::settings {

class SyncNotifier;

class WaitingRows : public frame::KeyedListModel {
  Q_OBJECT
  QML_ANONYMOUS
 public:
  enum Role { IdRole = Qt::UserRole + 1, OpTypeRole, OpKeyRole, StampRole, AttemptsRole, StatusRole };
  explicit WaitingRows(SyncNotifier* sync);
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void apply(const QList<core_bridge::OutboxItemView>& next);

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  SyncNotifier* sync_;
  QList<core_bridge::OutboxItemView> rows_;
  mutable QHash<QString, QString> stamps_;  // an event time → its formatted stamp
};

}  // namespace velto::ui::settings
