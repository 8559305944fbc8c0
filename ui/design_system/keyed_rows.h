// A list model's rows changed by rows, keyed by id: a row that stays keeps its place in the view
// (changed in place, moved when the order changed), new ones are inserted, gone ones removed; the
// model is never reset. `apply_keyed` runs the changes; `VeltoKeyedListView` (and the kit's table,
// which stands on it) takes each of them in as it comes, so that every row it draws is the model's
// row at that place (a list view that laid out several changes at once could leave a delegate
// answering for the row next to its own). `VeltoKeyedList` is the same for QML: a list of maps
// (`items`) as such a model, keyed by one of their members (`key`), so that a delegate made for a
// row stays while the list changes: the tabs of the rail and the tab bar keep a press held on one
// while their badges or their set change.
//
// Rows in groups (a list under headings): each row carries where it stands in its group,
// `GroupPlace`, worked out by `mark_groups` before the rows are applied, so that a row whose
// heading, count or edges changed is told as any changed row is, and a heading is drawn by the
// first row of its group (never by a section the view keeps apart from the rows).
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <type_traits>

namespace velto::ui {

// Where a row stands among the rows of its group: its first, its last, and the group's size.
struct GroupPlace {
  bool first = false;
  bool last = false;
  int count = 0;
  bool operator==(const GroupPlace&) const = default;
};

// The places of `rows` in the groups `group(row)` names: a group is a run of neighbouring rows of
// one name (rows sorted by group make one run a group); `set(row, place)` stores each.
template <class T, class Group, class Set>
void mark_groups(QList<T>& rows, Group group, Set set) {
  qsizetype start = 0;
  while (start < rows.size()) {
    qsizetype end = start + 1;
    while (end < rows.size() && group(rows[end]) == group(rows[start])) ++end;
    for (qsizetype i = start; i < end; ++i)
      set(rows[i], GroupPlace{i == start, i == end - 1, static_cast<int>(end - start)});
    start = end;
  }
}

class KeyedListModel : public QAbstractListModel {
  Q_OBJECT
  // The rows in the list now; moves only when rows come or go, not when one changes.
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
  // Moves once the rows are whole again after a change (rows in, out, moved or changed): what
  // reads a row by its key (`rowOf`) reads again then, never halfway through a change, when a
  // list's delegates may not yet have heard where their rows went.
  Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(size());
  }
  int revision() const { return revision_; }
  // Every row's values asked again: the words they are made of changed (another language).
  void relabel() {
    if (size() > 0) emit dataChanged(index(0), index(static_cast<int>(size()) - 1));
    moved();
  }
  // The values of the row at `row`, by role name (none past the end).
  Q_INVOKABLE QVariant rowAt(int row) const;
  // The values of the row whose role `role` holds `key` (none when no row does).
  Q_INVOKABLE QVariant rowOf(const QString& role, const QVariant& key) const;
  // The place of that row (-1 when none).
  Q_INVOKABLE int placeOf(const QString& role, const QVariant& key) const;

 signals:
  void countChanged();
  void revisionChanged();
  // Rows were inserted, removed or moved, and every view has been told: a list view lays its rows
  // out now, one change at a time.
  void rowsShifted();

 protected:
  virtual qsizetype size() const = 0;

  // `rows` becomes `next`: the rows gone are removed first (a run of neighbours in one removal),
  // then each row of `next` in turn is kept where it stands, moved up from further down, or
  // inserted (a run of new neighbours in one insertion). `on_insert(i)` / `on_move(from, to)` /
  // `on_remove(i)` keep side lists in step with the rows, `on_keep(i, want)` hears every row kept;
  // a kept row that differs from `want` becomes it and is told changed.
  template <class T, class Key>
  void apply_keyed(QList<T>& rows, const QList<T>& next, Key key, const std::function<void(int)>& on_insert = {},
                   const std::function<void(int, int)>& on_move = {}, const std::function<void(int)>& on_remove = {},
                   const std::function<void(int, const std::type_identity_t<T>&)>& on_keep = {}) {
    using K = std::decay_t<decltype(key(next.front()))>;
    const qsizetype before = rows.size();
    const int told = changes_;
    QSet<K> wanted;
    wanted.reserve(next.size());
    for (const T& row : next) wanted.insert(key(row));
    // Last rows first, so that the places of the rows still to look at stand.
    for (qsizetype i = rows.size() - 1; i >= 0;) {
      if (wanted.contains(key(rows[i]))) {
        --i;
        continue;
      }
      const qsizetype last = i;
      while (i >= 0 && !wanted.contains(key(rows[i]))) --i;
      remove_rows(rows, static_cast<int>(i + 1), static_cast<int>(last), on_remove);
    }
    // What is left of the rows, by key, each key counted as often as it stands (a key twice in
    // `next` is one row kept and one inserted).
    QHash<K, int> held;
    held.reserve(rows.size());
    for (const T& row : rows) ++held[key(row)];
    for (int i = 0; i < next.size();) {
      const T& want = next[i];
      const K k = key(want);
      if (i < rows.size() && key(rows[i]) == k) {
        --held[k];
        keep(rows, i, want, on_keep);
        ++i;
        continue;
      }
      int at = -1;
      if (held.value(k) > 0) {
        for (int j = i + 1; j < rows.size(); ++j) {
          if (key(rows[j]) == k) {
            at = j;
            break;
          }
        }
      }
      if (at >= 0) {
        --held[k];
        beginMoveRows({}, at, at, {}, i);
        rows.move(at, i);
        if (on_move) on_move(at, i);
        endMoveRows();
        ++changes_;
        emit rowsShifted();
        keep(rows, i, want, on_keep);
        ++i;
        continue;
      }
      // A run of new rows: up to the next row that is kept.
      int end = i + 1;
      while (end < next.size() && held.value(key(next[end])) <= 0) ++end;
      beginInsertRows({}, i, end - 1);
      for (int n = i; n < end; ++n) rows.insert(n, next[n]);
      if (on_insert)
        for (int n = i; n < end; ++n) on_insert(n);
      endInsertRows();
      ++changes_;
      emit rowsShifted();
      i = end;
    }
    // Rows of a key `next` holds fewer times than they stood here stay past its end.
    if (rows.size() > next.size())
      remove_rows(rows, static_cast<int>(next.size()), static_cast<int>(rows.size()) - 1, on_remove);
    if (rows.size() != before) emit countChanged();
    if (changes_ != told) moved();
  }

 private:
  void moved() {
    ++revision_;
    emit revisionChanged();
  }
  template <class T>
  void remove_rows(QList<T>& rows, int first, int last, const std::function<void(int)>& on_remove) {
    beginRemoveRows({}, first, last);
    // The side lists told last row first.
    for (int n = last; n >= first; --n) {
      rows.removeAt(n);
      if (on_remove) on_remove(n);
    }
    endRemoveRows();
    ++changes_;
    emit rowsShifted();
  }
  template <class T>
  void keep(QList<T>& rows, int i, const T& want, const std::function<void(int, const std::type_identity_t<T>&)>& on_keep) {
    if (on_keep) on_keep(i, want);
    if (!(rows[i] == want)) {
      rows[i] = want;
      ++changes_;
      emit dataChanged(index(i), index(i));
    }
  }

  int revision_ = 0;
  int changes_ = 0;  // the changes told so far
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
