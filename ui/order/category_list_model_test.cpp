// The categories' list model changes by rows, never by a reset.
#include "order/category_list_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace velto::ui::order {
namespace {

using core_bridge::CategoryView;

// Uses the id as the name unless one is given, so a case names only what matters to it.
CategoryView cat(const QString& id, const QString& name = {}) {
  CategoryView c;
  c.id = id;
  c.name = name.isEmpty() ? id : name;
  c.is_active = true;
  return c;
}

// Flattens the rows to "id:name" in order, so that a mismatch prints readably.
QStringList ids(const CategoryListModel& m) {
  QStringList out;
  for (const CategoryView& c : m.rows()) out.append(c.id + u':' + c.name);
  return out;
}

TEST(CategoryListModelTest, ChangesByRowsNeverByReset) {
  struct Case {
    const char* name;
    QList<CategoryView> from, to;
    int inserted, removed, moved, changed;
  };
  // Each case goes from one list to another and states the fewest signals that do it. In
  // "reordered", a, b, c becomes c, a, b by moving c to the front: one move, not three.
  const Case cases[] = {
      // New neighbours come in one insertion.
      {"first answer", {}, {cat("a"), cat("b")}, 1, 0, 0, 0},
      {"one added in the middle", {cat("a"), cat("c")}, {cat("a"), cat("b"), cat("c")}, 1, 0, 0, 0},
      // The gone row goes where it stands; the rows after it keep their order.
      {"one gone", {cat("a"), cat("b"), cat("c")}, {cat("a"), cat("c")}, 0, 1, 0, 0},
      {"renamed in place", {cat("a"), cat("b")}, {cat("a"), cat("b", "Drinks")}, 0, 0, 0, 1},
      {"reordered", {cat("a"), cat("b"), cat("c")}, {cat("c"), cat("a"), cat("b")}, 0, 0, 1, 0},
      {"all gone", {cat("a"), cat("b")}, {}, 0, 1, 0, 0},
      {"the same again", {cat("a"), cat("b")}, {cat("a"), cat("b")}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CategoryListModel model;
    // Checks the model's signals against its row count and data as they are emitted, and aborts
    // the test run on the first breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Fills the model before the spies are attached, so the insertion of `from` is not counted.
    model.apply(c.from);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.apply(c.to);
    EXPECT_EQ(ids(model), [&] {
      QStringList out;
      for (const CategoryView& v : c.to) out.append(v.id + u':' + v.name);
      return out;
    }());
    // The sizes are numbers of signals: two neighbours inserted together give 1.
    EXPECT_EQ(inserted.size(), c.inserted);
    EXPECT_EQ(removed.size(), c.removed);
    EXPECT_EQ(moved.size(), c.moved);
    EXPECT_EQ(changed.size(), c.changed);
    // A reset would also end in the right rows, so only this check tells it from changes by row.
    EXPECT_EQ(reset.size(), 0);
  }
}

}  // namespace
}  // namespace velto::ui::order
