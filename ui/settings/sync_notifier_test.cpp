// The sync health, the sales figures and a waiter's bills on the scripted core: the outbox split,
// a failed outbox read that never reads as "all sent", the push guard, and numbered reads.
#include "settings/sync_notifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "screen_references.h"
#include "scripted_core.h"
#include "settings/me_bills_notifier.h"
#include "settings/metrics_notifier.h"
#include "settings/waiting_rows.h"

namespace velto::ui::settings {
namespace sync_health_test {

using core_bridge::OutboxItemView;
using core_bridge::SyncStatusView;
using core_bridge::VeltoError;
using ::velto::ui::testing::ok;

namespace fn = core_bridge::fn;

// The defaults give a command that is neither held nor finished. The held flag is set apart from
// the status, so a case can ask for a held command that is "pending" or one that is "inflight".
// Each item carries one attempt.
OutboxItemView item(const char* id, const char* op, const char* status = "pending", bool held = false) {
  OutboxItemView v;
  v.id = QString::fromUtf8(id);
  v.op_type = QString::fromUtf8(op);
  v.status = QString::fromUtf8(status);
  v.held = held;
  v.attempts = 1;
  return v;
}

// Reduces a list to its ids and keeps the order, so a comparison checks which commands are in a
// group, how often, and in what sequence.
QStringList ids(const QList<OutboxItemView>& items) {
  QStringList out;
  for (const auto& i : items) out.append(i.id);
  return out;
}

// Gives each test its own scripted core and shared state. A test scripts just the answers it is
// about and builds its notifiers itself, mostly after scripting, because some of them read while
// being constructed.
class SyncTest : public ::testing::Test {
 protected:
  // The core and the bridge are process-wide, so both are put back before a new core starts;
  // otherwise state from a test run earlier in this process could reach this one. A fatal failure
  // here makes gtest skip the test body.
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    // Baseline answers: a test that scripts neither call loads a default status and an empty
    // outbox, which counts as known and all clear.
    scripted.answer(fn::sync_status, SyncStatusView{});
    scripted.answer(fn::list_outbox, QList<OutboxItemView>{});
  }
  // Runs after the test body's own notifiers are destroyed but while the fixture's members still
  // exist, so the core stops with no notifier left listening.
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Answers reach a notifier through the event loop, and handling one event may post the next,
  // hence several passes. This does not wait on a clock: processEvents returns when nothing is
  // queued, so it also suits checks that nothing happens.
  static void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  // Finds the calls of one function that are still unanswered. Each number in pending() is an
  // index into the log, and the same number is what release() takes. The tests rely on the order:
  // after two loads, entry 0 is the earlier call and entry 1 the later.
  QList<int> pending_of(int function) const {
    QList<int> out;
    const auto log = scripted.log();
    for (int call : scripted.pending()) {
      if (log[call].function == function) out.append(call);
    }
    return out;
  }

  ::velto::ui::testing::ScriptedCore scripted;
  // Declared after the scripted core it came from, so it is destroyed before it.
  core_bridge::CoreHandle core;
  frame::SharedState shared;
};

// A notifier made as the screens' QML makes one, with no core and no shared state yet, still
// answers every field of the health card: the card's texts read them before any read has run.
TEST_F(SyncTest, ANotifierWithNothingToReadYetSaysNothingIsLive) {
  const SyncNotifier sync;
  const QVariantMap health = sync.health();
  // Compared as a QVariant rather than through toBool(), which would turn a missing key into false
  // and let it pass.
  EXPECT_EQ(health.value(QStringLiteral("live")), QVariant(false));
  EXPECT_EQ(health.value(QStringLiteral("skew")).toLongLong(), 0);
  // The key is checked first because a missing one would also read as 0 on the next line.
  ASSERT_TRUE(health.contains(QStringLiteral("peers")));
  EXPECT_EQ(health.value(QStringLiteral("peers")).toInt(), 0);
}

// A dead command is stuck, a held one is held whatever its status, and the rest wait. The flags
// are then drawn from those groups, so each case checks the split and the flags together.
TEST_F(SyncTest, TheOutboxSplitsIntoStuckHeldAndWaiting) {
  struct Case {
    const char* name;
    QList<OutboxItemView> outbox;
    QStringList stuck, held, waiting;
    int blocked;
    bool behind_open, blocks_close, all_clear;
  };
  // In the first case "o" is dead and so stuck, while "s1" and "s2" are held although one is
  // pending and the other in flight: blocked is 2 and they are behind the opening. A dead
  // close_till alone holds nothing, so blocked is 0 and both held flags stay false, yet it still
  // prevents all clear.
  const Case cases[] = {
      {"a dead open_till and held sales",
       {item("o", "open_till", "dead"), item("s1", "create_order", "pending", true),
        item("s2", "create_order", "inflight", true)},
       {"o"}, {"s1", "s2"}, {}, 2, true, false, false},
      {"a held close_till", {item("c", "close_till", "pending", true)}, {}, {"c"}, {}, 1, false, true, false},
      {"a dead close_till alone", {item("c", "close_till", "dead")}, {"c"}, {}, {}, 0, false, false, false},
      {"in flight, not held", {item("s", "create_order", "inflight")}, {}, {}, {"s"}, 0, false, false, false},
      {"nothing", {}, {}, {}, {}, 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.answer(fn::list_outbox, c.outbox);
    // A new notifier for each case, so no list or flag is carried over from the case before.
    SyncNotifier sync(core, &shared, {});
    sync.load();
    settle();
    EXPECT_EQ(ids(sync.stuck()), c.stuck);
    EXPECT_EQ(ids(sync.held()), c.held);
    EXPECT_EQ(ids(sync.waiting()), c.waiting);
    EXPECT_EQ(sync.blocked(), c.blocked);
    EXPECT_EQ(sync.held_behind_open(), c.behind_open);
    EXPECT_EQ(sync.held_blocks_close(), c.blocks_close);
    EXPECT_EQ(sync.all_clear(), c.all_clear);
  }
}

// The card follows the outbox as it changes: a sale queued while the service is away turns "all
// sent" into one waiting, offline, and its sending turns it back, each on the sync tick alone.
TEST_F(SyncTest, TheCardFollowsTheOutboxOnTheSyncTick) {
  SyncStatusView online;
  online.online = true;
  scripted.answer(fn::sync_status, online);
  scripted.answer(fn::list_outbox, QList<OutboxItemView>{});
  // The one load() by hand comes next; it sets the starting state. Later reads must come from the
  // tick, so the new answers are scripted before each bump.
  SyncNotifier sync(core, &shared, {});
  sync.load();
  settle();
  ASSERT_TRUE(sync.all_clear());

  SyncStatusView offline;
  scripted.answer(fn::sync_status, offline);
  scripted.answer(fn::list_outbox, QList<OutboxItemView>{item("s", "create_order")});
  shared.ticks()->sync()->bump();
  settle();
  EXPECT_FALSE(sync.all_clear());
  EXPECT_EQ(ids(sync.waiting()), QStringList{"s"});
  // Stops the test here if no status was read, since the next line dereferences it.
  ASSERT_TRUE(sync.status());
  EXPECT_FALSE(sync.status()->online);

  scripted.answer(fn::sync_status, online);
  scripted.answer(fn::list_outbox, QList<OutboxItemView>{});
  shared.ticks()->sync()->bump();
  settle();
  EXPECT_TRUE(sync.all_clear());
  EXPECT_TRUE(sync.status()->online);
}

// With true, all_clear looks at ticket commands alone. A waiting create_order and even a dead
// void_order are not among them, so the waiter's view is clear while the full view is not.
TEST_F(SyncTest, AWaitersViewCountsTicketCommandsOnly) {
  scripted.answer(fn::list_outbox, QList<OutboxItemView>{item("s", "create_order"), item("v", "void_order", "dead")});
  SyncNotifier sync(core, &shared, {});
  sync.load();
  settle();
  EXPECT_TRUE(sync.all_clear(true));
  EXPECT_FALSE(sync.all_clear(false));
}

// Before the mend a failed read emptied the list and the screen said "all sent".
TEST_F(SyncTest, AFailedOutboxReadKeepsTheListAndIsNeverAllClear) {
  // The two starting points fail in different ways: with an item, the kept list must survive; with
  // none, the kept list is empty and could be mistaken for an outbox that has been sent.
  for (const bool had_items : {true, false}) {
    SCOPED_TRACE(had_items ? "items read before" : "nothing read before");
    // Also replaces the failure scripted by the previous pass, so the first load of the second
    // pass succeeds.
    scripted.answer(fn::list_outbox, had_items ? QList<OutboxItemView>{item("s", "create_order")} : QList<OutboxItemView>{});
    SyncNotifier sync(core, &shared, {});
    sync.load();
    settle();
    EXPECT_EQ(sync.all_clear(), !had_items);
    SyncStatusView status;
    // With the outbox unknown there is no held list to count, so blocked() takes the status's
    // number: 3 here, although held() is empty.
    status.blocked_count = 3;
    scripted.answer(fn::sync_status, status);
    scripted.fail(fn::list_outbox, VeltoError::internal(QStringLiteral("store busy")));
    sync.load();
    settle();
    EXPECT_FALSE(sync.outbox_known());
    EXPECT_EQ(ids(sync.waiting()), had_items ? QStringList{QStringLiteral("s")} : QStringList{});
    EXPECT_TRUE(sync.held().isEmpty());
    EXPECT_EQ(sync.blocked(), 3);
    EXPECT_FALSE(sync.all_clear());
    EXPECT_FALSE(sync.all_clear(true));
    // Puts the default status back, so the next pass does not begin with three blocked commands.
    scripted.answer(fn::sync_status, SyncStatusView{});
  }
}

TEST_F(SyncTest, OnlyTheLastLoadCountsInEitherOrderOfArrival) {
  for (const bool later_first : {true, false}) {
    SCOPED_TRACE(later_first ? "the later answer first" : "the earlier answer first");
    // Holds the answers back so that both loads are outstanding at once and the test picks their
    // order of arrival.
    scripted.late(fn::list_outbox);
    SyncNotifier sync(core, &shared, {});
    sync.load();
    sync.load();
    const auto reads = pending_of(fn::list_outbox);
    ASSERT_EQ(reads.size(), 2);
    const QByteArray earlier = ok(QList<OutboxItemView>{item("old", "create_order")});
    const QByteArray later = ok(QList<OutboxItemView>{item("new", "create_order")});
    // The index and the payload switch together, so each call always gets its own answer. With the
    // later first, call 1 gets "new" and then call 0 gets "old"; otherwise call 0 is answered
    // first. Both orders must end with "new".
    ASSERT_TRUE(scripted.release(reads[later_first ? 1 : 0], later_first ? later : earlier));
    ASSERT_TRUE(scripted.release(reads[later_first ? 0 : 1], later_first ? earlier : later));
    settle();
    EXPECT_EQ(ids(sync.waiting()), QStringList{QStringLiteral("new")});
    scripted.late(fn::list_outbox, false);
  }
}

// The waiting rows follow the waiting commands; a reload that finds the same ones changes no row, a
// failed read keeps them, and a sent command leaves only its own row.
TEST_F(SyncTest, TheWaitingRowsChangeOnlyWhereTheWaitingCommandsDid) {
  SyncNotifier sync(core, &shared, {});
  // Of these four, "d" is dead and "h" is held, so just "a" and "b" become rows, in outbox order
  // as rows 0 and 1.
  const QList<OutboxItemView> outbox{item("d", "void_order", "dead"), item("a", "create_order"),
                                     item("h", "create_order", "pending", true), item("b", "add_round", "inflight")};
  scripted.answer(fn::list_outbox, outbox);
  sync.load();
  settle();
  QAbstractListModel* rows = sync.waiting_rows();
  ASSERT_EQ(rows->rowCount(), 2);
  // Looks a role up by its name, as a QML delegate does, so the test does not depend on the role
  // numbers. A name the model lacks would give key 0, which is Qt::DisplayRole.
  const auto role = [&](int row, const char* name) { return rows->data(rows->index(row), rows->roleNames().key(name)); };
  EXPECT_EQ(role(0, "itemId").toString(), QStringLiteral("a"));
  EXPECT_EQ(role(1, "status").toString(), QStringLiteral("inflight"));
  EXPECT_EQ(role(1, "opKey").toString(), outbox_op_key(QStringLiteral("add_round")));

  // The spies start after the first load, so its insertions are not counted. The reset spy matters
  // because a model rebuilt from scratch could end with the same rows and still make a view drop
  // its delegates.
  QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
  sync.load();
  settle();
  scripted.fail(fn::list_outbox, VeltoError::offline(QStringLiteral("down")));
  sync.load();
  settle();
  EXPECT_EQ(inserted.count() + removed.count() + changed.count() + reset.count(), 0);
  EXPECT_EQ(rows->rowCount(), 2);

  // Leaves out outbox[1], which is "a". Row "b" moves from 1 to 0 through the removal alone, with
  // no change signal for it and no reset.
  scripted.answer(fn::list_outbox, QList<OutboxItemView>{outbox[0], outbox[2], outbox[3]});
  sync.load();
  settle();
  ASSERT_EQ(rows->rowCount(), 1);
  EXPECT_EQ(role(0, "itemId").toString(), QStringLiteral("b"));
  EXPECT_EQ(changed.count() + reset.count(), 0);
}

// Every command the core queues is named in the list by a catalog text in both languages (a cash
// spot's view once read "spot report view"); the older builds' shift words read as their till's,
// and a word of some other build reads as itself.
TEST(OutboxOpLabels, EveryQueuedCommandHasItsOwnWordsInBothLanguages) {
  const auto texts = screen_references::catalog();
  ASSERT_FALSE(texts.isEmpty());
  // This list is kept by hand and the loop covers nothing beyond it, so a new queued command has
  // to be added here to have its words checked.
  const char* const queued[] = {
      "open_till", "close_till", "open_shift", "close_shift", "create_order", "void_order", "refund_order",
      "cash_movement", "record_staff_drink", "settle_open_ticket", "create_customer", "attach_customer",
      "award_loyalty_points", "set_ticket_customer", "open_ticket", "ticket_add_round", "void_ticket",
      "void_ticket_line", "park_held_order", "claim_held_order", "release_held_order", "discard_held_order",
      "complete_held_order", "hold_table", "release_table", "clear_table", "swap_tables", "seat_booking",
      "no_show_booking", "create_table_transfer", "cancel_table_transfer", "fulfill_table_transfer",
      "bump_kitchen", "unbump_kitchen", "record_waste", "spot_report_view", "lan_mirror"};
  // Applied to the second language's text, where a Latin letter would mean that words of the first
  // language were left in it.
  const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
  for (const char* op : queued) {
    SCOPED_TRACE(op);
    const QString key = outbox_op_key(QString::fromLatin1(op));
    // The key must be present and known to the catalog before its pair of texts is read; either
    // failure ends the test with the command named by the trace.
    ASSERT_FALSE(key.isEmpty());
    ASSERT_TRUE(texts.contains(key)) << key.toStdString();
    EXPECT_FALSE(texts[key].first.isEmpty());
    EXPECT_FALSE(texts[key].second.isEmpty());
    EXPECT_FALSE(texts[key].second.contains(latin)) << texts[key].second.toStdString();
  }
  EXPECT_EQ(outbox_op_key(QStringLiteral("open_shift")), QStringLiteral("sync.op_open_till"));
  EXPECT_EQ(outbox_op_key(QStringLiteral("close_shift")), QStringLiteral("sync.op_close_till"));
  EXPECT_EQ(outbox_op_key(QStringLiteral("add_round")), QString());
}

TEST_F(SyncTest, PushAndFullSyncShareOneGuardAndReloadAfter) {
  struct Case {
    const char* name;
    bool full;
    QList<int> calls;
  };
  // Both paths test the connection first. The push then sends and asks for the catalog as a call
  // of its own, while the full sync makes no separate catalog call; even so, each must bump the
  // catalog tick exactly once.
  const Case cases[] = {
      {"push now", false, {fn::refresh_connectivity, fn::sync_now, fn::refresh_catalog}},
      {"full sync", true, {fn::refresh_connectivity, fn::sync_full}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.reply_to(fn::refresh_connectivity, ok(true));
    scripted.answer(fn::sync_now, SyncStatusView{});
    scripted.answer(fn::sync_full, SyncStatusView{});
    scripted.reply_to(fn::refresh_catalog, ok());
    // Holding the first step keeps the push unfinished for as long as the test needs to try the
    // guard.
    scripted.late(fn::refresh_connectivity);
    int shell_refreshes = 0;
    SyncNotifier sync(core, &shared, [&] { ++shell_refreshes; });
    const int catalog_before = shared.ticks()->catalog()->value();
    // The log and the tick values run on across both cases, so each case compares against where it
    // started.
    const auto from = scripted.log().size();
    if (c.full) sync.syncFull();
    else sync.syncNow();
    // True as soon as the call returns, before any event is processed; the guard therefore already
    // covers a second tap in the same pass.
    EXPECT_TRUE(sync.pushing());
    // Neither starts while one runs.
    sync.syncNow();
    sync.syncFull();
    ASSERT_EQ(pending_of(fn::refresh_connectivity).size(), 1);
    // Lets later connectivity calls answer at once; the one already held still has to be released
    // by hand.
    scripted.late(fn::refresh_connectivity, false);
    ASSERT_TRUE(scripted.release(pending_of(fn::refresh_connectivity)[0]));
    // The shell callback marks the end of the chain, which takes several calls, so the loop runs
    // until it fires. The limit of 30 passes turns a callback that never comes into a failed count
    // below instead of a hang.
    for (int i = 0; i < 30 && shell_refreshes == 0; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(sync.pushing());
    QList<int> calls;
    const auto log = scripted.log();
    for (qsizetype i = from; i < log.size(); ++i) {
      const int f = log[i].function;
      // Keeps just the steps of the push, since the log also holds other calls such as the reads
      // of the status and the outbox.
      if (f == fn::refresh_connectivity || f == fn::sync_now || f == fn::sync_full || f == fn::refresh_catalog) calls.append(f);
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(shell_refreshes, 1);
    EXPECT_EQ(shared.ticks()->catalog()->value(), catalog_before + 1);
  }
}

// Before the mend a failed recover showed "0" as moved, in the success colour.
TEST_F(SyncTest, RecoverAnswersTheCountZeroWithoutATillAndNothingWhenItFails) {
  struct Case {
    const char* name;
    const char* till;
    std::optional<VeltoError> error;
    std::optional<quint32> recovered;
  };
  // Zero and nothing are different results: without a till there was nothing to put back, so the
  // count is 0, while a refused call has no count at all.
  const Case cases[] = {
      {"no own till", "", std::nullopt, 0u},
      {"the till's dead commands put back", "t1", std::nullopt, 4u},
      {"the store refuses", "t1", VeltoError::internal(QStringLiteral("disk full")), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.error) scripted.fail(fn::retry_till_outbox, *c.error);
    else scripted.answer(fn::retry_till_outbox, quint32{4});
    int shell_refreshes = 0;
    SyncNotifier sync(core, &shared, [&] { ++shell_refreshes; });
    sync.set_own_till_id(QString::fromUtf8(c.till));
    const auto from = scripted.log().size();
    sync.recover();
    // The callback is expected after a failure and without a till as well, so it can serve as the
    // end signal in all three cases.
    for (int i = 0; i < 30 && shell_refreshes == 0; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(sync.recovering());
    EXPECT_EQ(sync.recovered(), c.recovered);
    // QML sees the missing count as an invalid value, which lets a screen tell it from a real 0.
    EXPECT_EQ(sync.property("recovered").isValid(), c.recovered.has_value());
    QStringList tills;
    const auto log = scripted.log();
    for (qsizetype i = from; i < log.size(); ++i) {
      if (log[i].function == fn::retry_till_outbox) tills.append(log[i].arg(QStringLiteral("till_id")).toString());
    }
    // Tests the first character of the till id: "" expects no call to the core, "t1" expects
    // exactly one call carrying that id.
    EXPECT_EQ(tills, *c.till ? QStringList{QString::fromUtf8(c.till)} : QStringList{});
    EXPECT_EQ(shell_refreshes, 1);
  }
}

TEST_F(SyncTest, RecoverRunsOnceAtATimeAndAPushClearsItsCount) {
  scripted.late(fn::retry_till_outbox);
  SyncNotifier sync(core, &shared, {});
  sync.set_own_till_id(QStringLiteral("t1"));
  sync.recover();
  EXPECT_TRUE(sync.recovering());
  // The first call is still held, so this one must leave no second call in the log.
  sync.recover();
  const auto calls = pending_of(fn::retry_till_outbox);
  ASSERT_EQ(calls.size(), 1);
  scripted.late(fn::retry_till_outbox, false);
  ASSERT_TRUE(scripted.release(calls[0], ok(quint32{2})));
  settle();
  EXPECT_EQ(sync.recovered(), std::optional<quint32>(2));
  // The count goes as the push starts, before any event is processed. The settle() after the check
  // lets the push's events run while the notifier still exists.
  sync.syncNow();
  EXPECT_EQ(sync.recovered(), std::nullopt);
  settle();
}

TEST_F(SyncTest, MetricsSendDaysOnlyForACustomWindowAndTheNewerReadWins) {
  scripted.answer(fn::pos_metrics, core_bridge::PosMetricsView{});
  // Constructing the notifier starts a read by itself, with the "today" preset, so the answer is
  // scripted beforehand.
  MetricsNotifier metrics(core, &shared);
  settle();
  auto first = scripted.last(fn::pos_metrics);
  EXPECT_EQ(first.arg(QStringLiteral("preset")).toString(), QStringLiteral("today"));
  EXPECT_TRUE(first.arg(QStringLiteral("from")).isNull());
  EXPECT_TRUE(first.arg(QStringLiteral("to")).isNull());

  metrics.apply(QStringLiteral("custom"), QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"));
  settle();
  auto custom = scripted.last(fn::pos_metrics);
  EXPECT_EQ(custom.arg(QStringLiteral("from")).toString(), QStringLiteral("2026-01-01"));
  EXPECT_EQ(custom.arg(QStringLiteral("to")).toString(), QStringLiteral("2026-01-31"));
  // Follows a custom window on purpose: the January days must not go along with a named preset.
  metrics.load(QStringLiteral("yesterday"));
  settle();
  EXPECT_TRUE(scripted.last(fn::pos_metrics).arg(QStringLiteral("from")).isNull());

  // "yesterday" is slow; "today" answers first and stays.
  scripted.late(fn::pos_metrics);
  metrics.load(QStringLiteral("yesterday"));
  metrics.load(QStringLiteral("today"));
  const auto reads = pending_of(fn::pos_metrics);
  ASSERT_EQ(reads.size(), 2);
  core_bridge::PosMetricsView today, yesterday;
  today.preset = QStringLiteral("today");
  yesterday.preset = QStringLiteral("yesterday");
  // Call 1 asked for "today" and is answered first; the answer to call 0 then arrives last and
  // must be dropped. It must not change the data or the preset, nor leave loading set.
  ASSERT_TRUE(scripted.release(reads[1], ok(today)));
  ASSERT_TRUE(scripted.release(reads[0], ok(yesterday)));
  settle();
  ASSERT_TRUE(metrics.data());
  EXPECT_EQ(metrics.data()->preset, QStringLiteral("today"));
  EXPECT_EQ(metrics.preset(), QStringLiteral("today"));
  EXPECT_FALSE(metrics.loading());
  scripted.late(fn::pos_metrics, false);
}

TEST_F(SyncTest, ThePeriodPickerGetsTheCoresCalendarAndPresetsAndTheWindowInForce) {
  core_bridge::DatePickerChromeView chrome;
  chrome.today = QStringLiteral("2026-03-01");
  chrome.first_weekday = 6;
  // Labels, names and the weekday number pass through unchanged. The month's long and short texts
  // differ so that swapping the two lists would show.
  chrome.weekday_labels = {QStringLiteral("Sat"), QStringLiteral("Sun")};
  chrome.month_names = {QStringLiteral("January")};
  chrome.month_labels = {QStringLiteral("Jan")};
  scripted.answer(fn::date_picker_chrome, chrome);
  core_bridge::MetricsPresetView today;
  today.key = QStringLiteral("today");
  today.label = QStringLiteral("Today");
  scripted.answer(fn::pos_metrics_presets, QList<core_bridge::MetricsPresetView>{today});
  scripted.answer(fn::pos_metrics, core_bridge::PosMetricsView{});
  MetricsNotifier metrics(core, &shared);
  settle();
  const QVariantMap drawn = metrics.pickerChrome();
  EXPECT_EQ(drawn.value(QStringLiteral("today")).toString(), QStringLiteral("2026-03-01"));
  EXPECT_EQ(drawn.value(QStringLiteral("firstWeekday")).toInt(), 6);
  EXPECT_EQ(drawn.value(QStringLiteral("weekdayNames")).toStringList(), (QStringList{QStringLiteral("Sat"), QStringLiteral("Sun")}));
  EXPECT_EQ(drawn.value(QStringLiteral("monthNames")).toStringList(), QStringList{QStringLiteral("January")});
  EXPECT_EQ(drawn.value(QStringLiteral("shortMonthNames")).toStringList(), QStringList{QStringLiteral("Jan")});
  const QVariantList presets = metrics.pickerPresets();
  ASSERT_EQ(presets.size(), 1);
  // The core's key becomes the picker's "id".
  EXPECT_EQ(presets[0].toMap().value(QStringLiteral("id")).toString(), QStringLiteral("today"));
  EXPECT_EQ(presets[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Today"));

  struct Case {
    const char* preset;
    QString from, to;
  };
  // These are the expected days; both cases are applied with the same two February days. The
  // custom window keeps them, and the named preset that follows must clear them.
  const Case cases[] = {{"custom", QStringLiteral("2026-02-01"), QStringLiteral("2026-02-07")},
                        {"yesterday", QString(), QString()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    metrics.apply(QString::fromLatin1(c.preset), QStringLiteral("2026-02-01"), QStringLiteral("2026-02-07"));
    settle();
    const QVariantMap window = metrics.window();
    EXPECT_EQ(window.value(QStringLiteral("preset")).toString(), QString::fromLatin1(c.preset));
    EXPECT_EQ(window.value(QStringLiteral("from")).toString(), c.from);
    EXPECT_EQ(window.value(QStringLiteral("to")).toString(), c.to);
  }
}

// Names are matched exactly: "mona" differs from "Mona" by case and the third bill has no name, so
// of three open bills one counts.
TEST_F(SyncTest, AWaitersBillsAreTheirOwnByNameAndAFailedReadKeepsThem) {
  core_bridge::SessionSnapshot session;
  session.display_name = QStringLiteral("Mona");
  scripted.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(session));
  auto bill = [](const char* id, std::optional<QString> by) {
    core_bridge::TicketView t;
    t.id = QString::fromUtf8(id);
    t.opened_by_name = std::move(by);
    return t;
  };
  scripted.answer(fn::list_open_tickets, QList<core_bridge::TicketView>{bill("a", QStringLiteral("Mona")),
                                                                       bill("b", QStringLiteral("mona")),
                                                                       bill("c", std::nullopt)});
  MeBillsNotifier bills(core, &shared);
  bills.load();
  settle();
  ASSERT_EQ(bills.count(), 1);
  EXPECT_EQ(bills.bills()[0].id, QStringLiteral("a"));
  // The tick makes the notifier read again, and this time the read fails; the count stays at 1.
  scripted.fail(fn::list_open_tickets, VeltoError::offline(QStringLiteral("no route")));
  shared.ticks()->ticket()->bump();
  settle();
  EXPECT_EQ(bills.count(), 1);

  // Numbered: the earlier read answering last changes nothing.
  scripted.late(fn::list_open_tickets);
  bills.load();
  bills.load();
  const auto reads = pending_of(fn::list_open_tickets);
  ASSERT_EQ(reads.size(), 2);
  // An empty answer is a real answer, unlike a failure, so the list goes from 1 to 0. The earlier
  // read then brings "a" back too late and must not restore it.
  ASSERT_TRUE(scripted.release(reads[1], ok(QList<core_bridge::TicketView>{})));
  ASSERT_TRUE(scripted.release(reads[0], ok(QList<core_bridge::TicketView>{bill("a", QStringLiteral("Mona"))})));
  settle();
  EXPECT_EQ(bills.count(), 0);
  scripted.late(fn::list_open_tickets, false);
}

// Given another shared state, a waiter's bills follow that state's ticket tick only: the state left
// behind reads nothing here.
TEST_F(SyncTest, AWaitersBillsFollowOnlyTheSharedStateTheyWereLastGiven) {
  scripted.answer(fn::list_open_tickets, QList<core_bridge::TicketView>{});
  // Declared before the notifier, so it outlives it.
  frame::SharedState other;
  MeBillsNotifier bills(core, &shared);
  bills.set_shared(&other);
  settle();
  // Taken after settling, so reads caused by the construction or by the change of state are
  // already in the baseline.
  const std::int64_t before = scripted.calls_of(fn::list_open_tickets);
  shared.ticks()->ticket()->bump();
  settle();
  EXPECT_EQ(scripted.calls_of(fn::list_open_tickets), before);
  other.ticks()->ticket()->bump();
  settle();
  // Exactly one more: a tick connected twice would give two.
  EXPECT_EQ(scripted.calls_of(fn::list_open_tickets), before + 1);
}

}  // namespace sync_health_test
}  // namespace velto::ui::settings
