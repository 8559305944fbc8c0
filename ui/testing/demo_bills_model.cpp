/*
 * Computes each cell from its row number alone: no row is stored, so a new count needs only a
 * model reset, and a row reads the same in every run.
 */
#include "demo_bills_model.h"

#include <QVariantMap>

namespace velto::ui {

namespace {
const char* const kWaiters[] = {"Sara", "Omar", "Mona", "Youssef", "Laila", "Karim", "Nour"};
const char* const kStatus[][2] = {{"Open", "accent"}, {"Printed", "info"}, {"Paying", "warning"}, {"Settled", "success"}};
}  // namespace

void DemoBillsModel::setCount(int n) {
  // Writing the same count again returns here, so attached views are not reset and countChanged is
  // not emitted.
  if (n == count_) return;
  beginResetModel();
  count_ = n;
  endResetModel();
  emit countChanged();
}

QVariant DemoBillsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count_) return {};
  const int r = index.row();
  switch (role) {
    case key: return QStringLiteral("bill-%1").arg(r);
    case table: return QStringLiteral("Table %1").arg(r % 40 + 1);
    case waiter: return QString::fromLatin1(kWaiters[r % 7]);
    case guests: return QString::number(1 + (r * 7) % 6);
    // Row 75 reads "12:15": 75 / 60 adds one hour to 11, and 75 % 60 gives the minutes. Row 720 is
    // back at "11:00".
    case opened: return QStringLiteral("%1:%2").arg(11 + (r / 60) % 12).arg(r % 60, 2, 10, QLatin1Char('0'));
    // Row 2 gives 1250 + 8434 = 9684.
    case total: return qint64(1250 + (r * 4217) % 250000);
    case status: {
      const auto& s = kStatus[r % 4];
      return QVariantMap{{QStringLiteral("label"), QString::fromLatin1(s[0])}, {QStringLiteral("tone"), QString::fromLatin1(s[1])}};
    }
    case tone: return r % 5 == 3 ? QStringLiteral("warning") : QString();
    case selected: return r == 2;
    default: return {};
  }
}

QHash<int, QByteArray> DemoBillsModel::roleNames() const {
  return {{key, "key"},       {table, "table"},   {waiter, "waiter"}, {guests, "guests"},    {opened, "opened"},
          {total, "total"},   {status, "status"}, {tone, "tone"},     {selected, "selected"}};
}

}  // namespace velto::ui
