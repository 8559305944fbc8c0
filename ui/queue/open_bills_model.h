// The bills that can be charged, ready first then oldest first: ticketId, ticket, title,
// tableLabel, status, statusPill ({label, tone, glyph}), ready, unsynced, waiter, openedAt, openFor,
// total, tone, selected.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "core_bridge/gen/records.h"
#include "frame/keyed_rows.h"

namespace velto::ui::queue {

class OpenBillsModel : public frame::KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by its notifier")
  // The bill the pane shows and the table marks (the `selected` role): "" with no rows.
  Q_PROPERTY(QString shownId READ shown_selected NOTIFY shownChanged)
 public:
  enum Role { IdRole = Qt::UserRole + 1, TicketRole, TitleRole, StatusRole, ReadyRole, UnsyncedRole, WaiterRole,
              OpenedAtRole, TotalRole, ToneRole, TableLabelRole, StatusPillRole, OpenForRole, SelectedRole };
  using frame::KeyedListModel::KeyedListModel;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<core_bridge::TicketView>& rows() const { return rows_; }
  // The bills read again. The bill in view stays in view while it is listed: one that arrives (a
  // new bill sorting above it) never takes the pane from under a finger; only one that leaves
  // hands it to the first.
  void apply(const QList<core_bridge::TicketView>& next, const QHash<QString, QString>& labels);
  // The bill shown in the pane: the one of `id` while listed, else the first (`selected` role).
  Q_INVOKABLE void select(const QString& id);
  QString shown_selected() const;
  // How long a bill has been open, from its opening stamp (the core's words).
  void set_elapsed(std::function<QString(const QString&)> elapsed) { elapsed_ = std::move(elapsed); }
  // Every row's "open for" read again (the minutes passed since the rows were made).
  void retime();

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  QList<core_bridge::TicketView> rows_;
  QHash<QString, QString> labels_;
  std::function<QString(const QString&)> elapsed_;
  QString selected_;
  void shown_moved(const QString& before);

 signals:
  void shownChanged();
};

}  // namespace velto::ui::queue
