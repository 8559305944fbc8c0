// The three tables of a till report as rows of texts for the kit's data table: each row a map of
// its cells' texts by role (money and times already formatted by the core), keyed by "key", and
// changed by rows.
//
// | table    | roles                                     | key                          |
// |----------|-------------------------------------------|------------------------------|
// | payments | name, orders (on a phone with its noun:   | the method's code            |
// |          | ordersText), total                        |                              |
// | check    | method (with the trimmed note), system,   | the method's id              |
// |          | declared (what was counted: the amount    |                              |
// |          | given, the system total of a method       |                              |
// |          | checked as right, else "—"), difference   |                              |
// |          | (declared - system, signed, else "—"),    |                              |
// |          | status (a pill)                           |                              |
// | cash     | what (note, else the mover), teller,      | time, amount and note joined |
// |          | time, amount                              |                              |
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

#include "core_bridge/gen/records.h"
#include "frame/keyed_rows.h"

namespace velto::ui::till {

class ReportTableRows : public frame::KeyedListModel {
  Q_OBJECT
 public:
  ReportTableRows(QList<QByteArray> roles, QObject* parent = nullptr);
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void apply(const QList<QVariantMap>& next);
  const QList<QVariantMap>& rows() const { return rows_; }

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  QList<QByteArray> roles_;
  QList<QVariantMap> rows_;
};

// What the rows read of the core: money in the session's currency (signed with `plus`), a stamp, a
// payment method's name, a text by key and a count with its noun (a plural family's key).
struct ReportTexts {
  std::function<QString(qint64, bool)> money;
  std::function<QString(const QString&)> stamp;
  std::function<QString(const QString&)> method_label;
  std::function<QString(const QString&)> tr;
  std::function<QString(const QString&, qint64)> counted;
};

QList<QByteArray> payment_roles();
QList<QByteArray> check_roles();
QList<QByteArray> cash_roles();
QList<QVariantMap> payment_rows(const core_bridge::TillReportView& report, const ReportTexts& texts);
QList<QVariantMap> check_rows(const core_bridge::TillReportView& report, const ReportTexts& texts);
QList<QVariantMap> cash_rows(const core_bridge::TillReportView& report, const ReportTexts& texts);

}  // namespace velto::ui::till
