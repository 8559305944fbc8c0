/*
 * Holds the till's cash movements as list rows for QML, each with its texts already made, and
 * takes a whole new list at a time through apply().
 */
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/gen/records.h"
#include "frame/keyed_rows.h"
#include "till/till_shell.h"

namespace velto::ui::till {

struct CashRow {
  core_bridge::LedgerCashMovementView movement;
  QString title;
  QString detail;
  QString amount;
  // Compares the texts along with the movement, so a row that was only worded again in another
  // language counts as changed.
  bool operator==(const CashRow&) const = default;
};

class CashRows : public frame::KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by its model")
 public:
  enum Role { IdRole = Qt::UserRole + 1, TitleRole, DetailRole, AmountRole, AmountMinorRole };
  using frame::KeyedListModel::KeyedListModel;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<CashRow>& rows() const { return rows_; }
  void apply(const QList<CashRow>& next);

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  QList<CashRow> rows_;
};

}  // namespace velto::ui::till
