// The online orders, "received" first then oldest first: orderId, order, ref, status, channel,
// customerName, total, createdAt, tone, stepTarget ("" when none), chargesNext, statusPill,
// channelLine, primaryLabel (accept, the step's action, else charge), selected, clock (when it was
// placed), readyLabel (when it was ready or is due; "" before it was accepted).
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

class DeliveryOrdersModel : public frame::KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by its notifier")
  // The order the pane shows and the table marks (the `selected` role): "" with no rows.
  Q_PROPERTY(QString shownId READ shown_selected NOTIFY shownChanged)
 public:
  enum Role { IdRole = Qt::UserRole + 1, OrderRole, RefRole, StatusRole, ChannelRole, CustomerRole, TotalRole,
              CreatedAtRole, ToneRole, StepRole, ChargesNextRole, StatusPillRole, ChannelLineRole, PrimaryLabelRole,
              SelectedRole, TimeRole, ReadyLabelRole };
  using frame::KeyedListModel::KeyedListModel;
  // The core's clock text of an RFC 3339 time ("" when it does not format): the time column and
  // the ready label.
  void set_clock(std::function<QString(const QString&)> clock) { clock_ = std::move(clock); }
  // The core's clock of `at`, its spaces made no-break: a narrow card's line never parts "11:50"
  // from its "AM" ("ص" in Arabic).
  QString clock_label(const QString& at) const {
    if (!clock_ || at.isEmpty()) return QString();
    return clock_(at).replace(u' ', QChar(0x00A0));
  }
  // "Ready at" and the clock of the order's ready time once it is ready, "Ready by" and the clock
  // of its expected ready time before that; "" with neither.
  QString ready_label(const core_bridge::DeliveryOrderView& order) const;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<core_bridge::DeliveryOrderView>& rows() const { return rows_; }
  // The orders read again. The order in view stays in view while it is listed: one that arrives
  // (a new order sorts above it) never takes the pane from under a finger; only one that leaves
  // hands it to the first.
  void apply(const QList<core_bridge::DeliveryOrderView>& read_order);
  // The order shown in the pane: the one of `id` while listed, else the first (`selected` role).
  Q_INVOKABLE void select(const QString& id);
  QString shown_selected() const;

 signals:
  void shownChanged();

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  void shown_moved(const QString& before);
  QList<core_bridge::DeliveryOrderView> rows_;
  QString selected_;
  std::function<QString(const QString&)> clock_;
};

}  // namespace velto::ui::queue
