// A list model's rows changed by rows, keyed by id: a row that stays keeps its place in the view
// (changed in place, moved when the order changed), new ones are inserted, gone ones removed; the
// model is never reset. `apply_keyed` runs the changes and returns which rows changed data.
// `VeltoKeyedList` is the same for QML: a list of maps (`items`) as such a model, keyed by one of
// their members (`key`), so that a delegate made for a row stays while the list changes: the tabs
// of the rail and the tab bar keep a press held on one while their badges or their set change.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <type_traits>

namespace velto::ui {

class KeyedListModel : public QAbstractListModel {
  Q_OBJECT
  // The rows in the list now; moves only when rows come or go, not when one changes.
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(size());
  }
  // Every row's values asked again: the words they are made of changed (another language).
  void relabel() {
    if (size() > 0) emit dataChanged(index(0), index(static_cast<int>(size()) - 1));
  }

 signals:
  void countChanged();

 protected:
  virtual qsizetype size() const = 0;

  // `rows` becomes `next`; `on_insert(i)` / `on_remove(i)` keep side lists in step with the rows,
  // `same(a, b)` tells rows with no change apart.
  template <class T, class Key>
  void apply_keyed(QList<T>& rows, const QList<T>& next, Key key, const std::function<void(int)>& on_insert = {},
                   const std::function<void(int, int)>& on_move = {}, const std::function<void(int)>& on_remove = {},
                   const std::function<void(int, const std::type_identity_t<T>&)>& on_keep = {}) {
    const qsizetype before = rows.size();
    for (int i = 0; i < next.size(); ++i) {
      const T& want = next[i];
      int at = -1;
      for (int j = i; j < rows.size(); ++j) {
        if (key(rows[j]) == key(want)) {
          at = j;
          break;
        }
      }
      if (at < 0) {
        beginInsertRows({}, i, i);
        rows.insert(i, want);
        if (on_insert) on_insert(i);
        endInsertRows();
        continue;
      }
      if (at != i) {
        beginMoveRows({}, at, at, {}, i);
        rows.move(at, i);
        if (on_move) on_move(at, i);
        endMoveRows();
      }
      if (on_keep) on_keep(i, want);
      if (!(rows[i] == want)) {
        rows[i] = want;
        emit dataChanged(index(i), index(i));
      }
    }
    // The rows past the new end go in one removal, the side lists told last row first.
    if (rows.size() > next.size()) {
      beginRemoveRows({}, static_cast<int>(next.size()), static_cast<int>(rows.size()) - 1);
      while (rows.size() > next.size()) {
        const int last = static_cast<int>(rows.size()) - 1;
        rows.removeLast();
        if (on_remove) on_remove(last);
      }
      endRemoveRows();
    }
    if (rows.size() != before) emit countChanged();
  }
};

// Rows `entry` (the map) and `index`; a map without the key is keyed by its place.
class VeltoKeyedList : public KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  // The rows as a list of maps; each set is applied row by row against the rows held.
  Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
  // The map member that keys a row ("name" unless set); a map without it is keyed by its place.
  Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
 public:
  using KeyedListModel::KeyedListModel;
  QVariantList items() const { return items_; }
  void setItems(const QVariantList& items);
  QString key() const { return key_; }
  void setKey(const QString& key);
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void itemsChanged();
  void keyChanged();

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  struct Row {
    QString key;
    QVariantMap item;
    bool operator==(const Row&) const = default;
  };
  void apply();

  QVariantList items_;
  QString key_ = QStringLiteral("name");
  QList<Row> rows_;
};

}  // namespace velto::ui
