// `DemoBillsModel`: a list of made-up open bills for the gallery and the benchmarks (never shipped):
// `count` rows, the same for the same count, with the roles key, table, waiter, guests, opened,
// total (minor units), status ({label, tone}), tone (of every fifth row) and selected (row 2).
#pragma once

#include <QAbstractListModel>

namespace velto::ui {

class DemoBillsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
 public:
  enum Role { key = Qt::UserRole + 1, table, waiter, guests, opened, total, status, tone, selected };
  explicit DemoBillsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int count() const { return count_; }
  void setCount(int n);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : count_; }
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  int count_ = 0;
};

}  // namespace velto::ui
