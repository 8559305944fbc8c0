// The tickets: ticketId, ticket (the record), title parts (tableLabel, kitchenRef, roundNumber,
// sourceType), status, createdAt, ready, lines (its KdsLinesModel, kept with the ticket),
// bumpingAll. The busy marks change one row each: a bump redraws its line, not the board.
#pragma once

#include <QObject>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/gen/records.h"
#include "frame/keyed_rows.h"
#include "queue/kds_lines_model.h"
#include "queue/queue_rules.h"

namespace velto::ui::queue {

class KdsTicketsModel : public frame::KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by its notifier")
 public:
  enum Role { IdRole = Qt::UserRole + 1, TicketRole, TableLabelRole, KitchenRefRole, RoundRole, SourceRole,
              StatusRole, CreatedAtRole, ReadyRole, LinesRole, BumpingAllRole };
  using frame::KeyedListModel::KeyedListModel;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<BoardTicket>& rows() const { return rows_; }
  KdsLinesModel* lines_of(int row) const { return lines_.value(row); }
  // The tickets in `next`'s order, except the ticket `pinned` (when both lists have it), which keeps
  // the place it had: the card under a cook's finger does not move while the others reflow.
  void apply(const QList<BoardTicket>& next, const QString& pinned = {});
  void set_line_busy(const QString& line_id, bool busy);
  void set_bumping_all(const QString& ticket_id, bool bumping);

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  QList<BoardTicket> rows_;
  QList<KdsLinesModel*> lines_;
  QSet<QString> busy_lines_;
  QSet<QString> bumping_all_;
};

}  // namespace velto::ui::queue
