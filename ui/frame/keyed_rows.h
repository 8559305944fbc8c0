// A list model's rows changed by rows, keyed by id: a row that stays keeps its place in the view
// (changed in place, moved when the order changed), new ones are inserted, gone ones removed; the
// model is never reset. `apply_keyed` runs the changes and returns which rows changed data.
#pragma once

#include <QAbstractListModel>
#include <QList>

#include <functional>
#include <type_traits>

namespace velto::ui::frame {

class KeyedListModel : public QAbstractListModel {
  Q_OBJECT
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

}  // namespace velto::ui::frame
