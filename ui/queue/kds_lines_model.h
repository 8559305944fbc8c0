// One ticket's lines: lineId, line (the record), name, qty, sizeLabel, modifiers, notes,
// stationName, bumped, comboName, busy (its bump or unbump under way; the tickets model's set),
// voided (the bill's line was voided: nothing to cook, no bump).
#pragma once

#include <QObject>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/gen/records.h"
#include "frame/keyed_rows.h"
#include "queue/queue_rules.h"

namespace velto::ui::queue {

class KdsLinesModel : public frame::KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by its tickets model")
 public:
  enum Role { IdRole = Qt::UserRole + 1, LineRole, NameRole, QtyRole, SizeRole, ModifiersRole, NotesRole,
              StationRole, BumpedRole, ComboRole, BusyRole, VoidedRole };
  KdsLinesModel(const QSet<QString>* busy, QObject* parent) : frame::KeyedListModel(parent), busy_(busy) {}
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<BoardLine>& rows() const { return rows_; }
  void apply(const QList<BoardLine>& next);
  // Tells the row of line `id` (when this ticket has it) that its busy mark changed.
  bool busy_changed(const QString& id);

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  QList<BoardLine> rows_;
  const QSet<QString>* busy_;
};

}  // namespace velto::ui::queue
