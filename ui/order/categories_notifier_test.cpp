// The categories' list model changes by rows (never a reset), and the notifier over a core handle
// on the scripted core: a later read's answer is never overwritten by an earlier one, whichever
// comes first.
#include "order/categories_notifier.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "core_bridge/core_bridge.h"
#include "core_bridge/velto_core_start.h"
#include "scripted_core.h"

namespace velto::ui::order {
namespace {

using core_bridge::CategoryView;

// The number under which the scripted core logs the read; the tests use it to hold, fail or answer
// that call.
constexpr int kListCategories = 164;

// With no name the id serves as the name, so cat("a") reads as "a:a" in `ids`.
CategoryView cat(const QString& id, const QString& name = {}) {
  CategoryView c;
  c.id = id;
  c.name = name.isEmpty() ? id : name;
  c.is_active = true;
  return c;
}

// Joins id and name in row order, so one comparison catches a wrong order as well as a missed
// rename.
QStringList ids(const CategoryListModel& m) {
  QStringList out;
  for (const CategoryView& c : m.rows()) out.append(c.id + u':' + c.name);
  return out;
}

TEST(CategoryListModelTest, ChangesByRowsNeverByReset) {
  struct Case {
    const char* name;
    QList<CategoryView> from, to;
    // These count signals, not rows: "all gone" takes two rows away in one removal, so its
    // `removed` is 1.
    int inserted, removed, moved, changed;
  };
  const Case cases[] = {
      {"first answer", {}, {cat("a"), cat("b")}, 2, 0, 0, 0},
      {"one added in the middle", {cat("a"), cat("c")}, {cat("a"), cat("b"), cat("c")}, 1, 0, 0, 0},
      // The kept row moves up, then the tail goes.
      {"one gone", {cat("a"), cat("b"), cat("c")}, {cat("a"), cat("c")}, 0, 1, 1, 0},
      {"renamed in place", {cat("a"), cat("b")}, {cat("a"), cat("b", "Drinks")}, 0, 0, 0, 1},
      {"reordered", {cat("a"), cat("b"), cat("c")}, {cat("c"), cat("a"), cat("b")}, 0, 0, 1, 0},
      {"all gone", {cat("a"), cat("b")}, {}, 0, 1, 0, 0},
      {"the same again", {cat("a"), cat("b")}, {cat("a"), cat("b")}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CategoryListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The starting rows go in before the spies exist, so only the signals of the second `apply`
    // are counted.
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
    EXPECT_EQ(inserted.size(), c.inserted);
    EXPECT_EQ(removed.size(), c.removed);
    EXPECT_EQ(moved.size(), c.moved);
    EXPECT_EQ(changed.size(), c.changed);
    EXPECT_EQ(reset.size(), 0);
  }
}

class CategoriesNotifierTest : public ::testing::Test {
 protected:
  // The core and the bridge are reached through statics, so state left by an earlier test would
  // leak in; both are cleared before the scripted core starts.
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
  }
  // Runs before the fixture's members are destroyed, so `scripted` still exists while the core
  // stops.
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Handling one event can post another, so the queue is drained in several passes. It waits for
  // nothing: an answer must be released or scripted before this is called.
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // The held calls that are category reads, as indexes into the core's log. The order of
  // `pending()` is kept, and the test below relies on it to tell the earlier read from the later.
  QList<int> pending_reads() const {
    QList<int> out;
    const auto log = scripted.log();
    for (int call : scripted.pending()) {
      if (log[call].function == kListCategories) out.append(call);
    }
    return out;
  }

  ::velto::ui::testing::ScriptedCore scripted;
  // Declared after `scripted`, so it is destroyed first.
  core_bridge::CoreHandle core;
};

TEST_F(CategoriesNotifierTest, OnlyTheLastReadsAnswerCountsInEitherOrderOfArrival) {
  for (const bool later_first : {true, false}) {
    SCOPED_TRACE(later_first ? "the later answer first" : "the earlier answer first");
    // Holds the answers back until `release`; this must be set before the notifier is made,
    // because its constructor already reads.
    scripted.late(kListCategories);
    CategoriesNotifier notifier(core);
    notifier.reload();
    const QList<int> reads = pending_reads();
    // One read from the constructor and one from `reload`.
    ASSERT_EQ(reads.size(), 2);
    const QByteArray earlier = ::velto::ui::testing::ok(QList<CategoryView>{cat("old")});
    const QByteArray later = ::velto::ui::testing::ok(QList<CategoryView>{cat("new1"), cat("new2")});
    // With `later_first` true this releases reads[1] with two rows; otherwise reads[0] with the
    // single "old" row.
    ASSERT_TRUE(scripted.release(reads[later_first ? 1 : 0], later_first ? later : earlier));
    settle();
    // The earlier answer alone changes nothing: still reading, no row.
    EXPECT_EQ(notifier.loading(), !later_first);
    // The other read now gets its answer. When it is the earlier one, its "old" row must not
    // replace the two new ones.
    ASSERT_TRUE(scripted.release(reads[later_first ? 0 : 1], later_first ? earlier : later));
    settle();
    EXPECT_FALSE(notifier.loading());
    EXPECT_FALSE(notifier.error());
    EXPECT_EQ(ids(*notifier.categories()), (QStringList{QStringLiteral("new1:new1"), QStringLiteral("new2:new2")}));
    scripted.late(kListCategories, false);
  }
}

TEST_F(CategoriesNotifierTest, AFailureShowsTheCatalogsTextNeverTheCoresDetail) {
  struct Case {
    core_bridge::VeltoError error;
    bool own_text;  // the error's own (catalog) text, else the generic one
  };
  // Internal, validation and unauthenticated errors must show the generic text, since their detail
  // is not meant for the teller; offline and transient errors keep their own.
  const Case cases[] = {
      {core_bridge::VeltoError::internal(QStringLiteral("database disk image is malformed")), false},
      {core_bridge::VeltoError::validation(QStringLiteral("branch"), QStringLiteral("missing")), false},
      {core_bridge::VeltoError::unauthenticated(QStringLiteral("token expired")), false},
      {core_bridge::VeltoError::offline(QStringLiteral("no route")), true},
      {core_bridge::VeltoError::transient(QStringLiteral("timeout")), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.text_form().toStdString());
    // Scripted before the notifier is made, so that its first read already fails.
    scripted.fail(kListCategories, c.error);
    CategoriesNotifier notifier(core);
    settle();
    ASSERT_TRUE(notifier.error());
    EXPECT_FALSE(notifier.loading());
    // A failed read is not an empty menu: `empty` stays false until an answer with no rows
    // arrives.
    EXPECT_FALSE(notifier.empty());
    if (c.own_text) {
      EXPECT_EQ(notifier.error()->error, c.error);
    } else {
      EXPECT_EQ(notifier.error()->key, QStringLiteral("err.generic"));
    }
    // Read again: the error goes once the answer comes.
    scripted.answer(kListCategories, QList<CategoryView>{});
    notifier.reload();
    settle();
    EXPECT_FALSE(notifier.error());
    EXPECT_TRUE(notifier.empty());
  }
}

}  // namespace
}  // namespace velto::ui::order
