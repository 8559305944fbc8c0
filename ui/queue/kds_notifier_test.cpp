// The kitchen display's notifier on the scripted core: numbered loads (the later-started read
// applies whichever answers first), bump-all stopping at the first failure, the refused bumps of
// the outbox, one call per line however often it is tapped.
#include "queue/kds_notifier.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>

#include <cstdint>
#include <functional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "scripted_core.h"

namespace velto::ui::queue {
namespace {

using core_bridge::KdsLineView;
using core_bridge::KdsTicketView;
using core_bridge::OutboxItemView;
using core_bridge::SyncStatusView;
using core_bridge::VeltoError;
using ::velto::ui::testing::kds_board_of;
using ::velto::ui::testing::ok;

// The board read's function number, which the scripted core uses as the key for answers, held
// calls and call counts.
constexpr int kList = core_bridge::fn::kds_board;

// The id doubles as the name, so an expectation such as "a+" can be matched straight to the line
// that was built here.
KdsLineView kds_line(const QString& id, bool bumped = false) {
  KdsLineView l;
  l.id = id;
  l.name = id;
  l.qty = 1;
  l.bumped = bumped;
  return l;
}

// The status is "firing", so whether such a ticket counts as ready depends on its lines and not on
// its status. A test that wants the other path has to set "ready" itself.
KdsTicketView kds_ticket(const QString& id, QList<KdsLineView> lines) {
  KdsTicketView t;
  t.id = id;
  t.status = QStringLiteral("firing");
  t.created_at = QStringLiteral("2026-03-01T12:00:00Z");
  t.items = std::move(lines);
  return t;
}

// The operation type and the status are the two fields the refused-bump rule is tested on; the
// other fields keep their defaults.
OutboxItemView outbox_item(const QString& id, const QString& op, const QString& status) {
  OutboxItemView i;
  i.id = id;
  i.op_type = op;
  i.status = status;
  return i;
}

// Gives each test its own scripted core, handle and shared state. Members are destroyed in reverse
// order of declaration, so `shared` and `core` go before the `scripted` core they were started
// from; keep that order when adding members. A notifier made inside a test body is gone before any
// of them.
class KdsNotifierTest : public ::testing::Test {
 protected:
  // Stopping the core and resetting the bridge come first because both are process-wide and may
  // still hold what an earlier test left. The answers set here are the defaults a load meets:
  // online, no skew, an empty outbox and an empty board. A test overrides one by answering the
  // same function again.
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    shared.set_core(core);
    SyncStatusView status;
    status.online = true;
    scripted.answer(core_bridge::fn::sync_status, status);
    scripted.answer(core_bridge::fn::clock_skew_minutes, qint32{0});
    scripted.answer(core_bridge::fn::list_outbox, QList<OutboxItemView>{});
    scripted.answer(kList, kds_board_of({}));
    // Emptied last, so a test that counts toasts sees just the ones its own actions raised.
    scripted.feedback()->clear();
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Handling one answer may queue more work, as when a finished bump starts a board read, so a
  // single pass would not be enough. The passes do not wait for time to elapse: a call held by
  // `late` stays pending until it is released.
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // Returns positions in the call log, not call arguments: the same number indexes `log()` and is
  // what `release()` takes. Take the list again after each release, since an answered call leaves
  // it and a follow-up call may join it.
  QList<int> pending_of(int function) const {
    QList<int> out;
    const auto log = scripted.log();
    for (int call : scripted.pending()) {
      if (log[call].function == function) out.append(call);
    }
    return out;
  }
  // Flattens the board into one entry per line, in board order, with "+" for bumped and "-" for
  // not. A ticket holding bumped a and unbumped b gives "a+", "b-", so one comparison checks order
  // and state together.
  QStringList bumped_lines(const KdsNotifier& n) const {
    QStringList out;
    for (const KdsTicketView& t : n.tickets()->rows()) {
      for (const KdsLineView& l : t.items) out.append(l.id + (l.bumped ? "+" : "-"));
    }
    return out;
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::SharedState shared;
};

// Each round uses a new notifier, so the second order does not start from rows the first one left.
// The Fatal tester aborts the run if the model's signals and rows disagree while the two answers
// are applied.
TEST_F(KdsNotifierTest, TheLaterStartedLoadAppliesWhicheverAnswersFirst) {
  for (const bool later_first : {true, false}) {
    SCOPED_TRACE(later_first ? "the later answer first" : "the earlier answer first");
    KdsNotifier board(core, &shared, std::nullopt);
    QAbstractItemModelTester tester(board.tickets(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Holding the answers keeps both reads in flight at once; answered immediately, they could not
    // overtake each other.
    scripted.late(kList);
    board.load();  // before the bump
    board.load();  // after it
    const QList<int> reads = pending_of(kList);
    ASSERT_EQ(reads.size(), 2);
    const QByteArray before = ok(kds_board_of({kds_ticket("t1", {kds_line("a"), kds_line("b")})}));
    const QByteArray after = ok(kds_board_of({kds_ticket("t1", {kds_line("a", true), kds_line("b")})}));
    // The content stays tied to the read, and just the release order changes. With `later_first`
    // true, reads[1] answers first with a bumped and reads[0] then brings the stale unbumped a;
    // with false, reads[0] goes first. Both rounds must end at "a+", "b-".
    ASSERT_TRUE(scripted.release(reads[later_first ? 1 : 0], later_first ? after : before));
    settle();
    ASSERT_TRUE(scripted.release(reads[later_first ? 0 : 1], later_first ? before : after));
    settle();
    EXPECT_TRUE(board.loaded());
    // The bumped line stays bumped: the older read never lands over the newer one.
    EXPECT_EQ(bumped_lines(board), (QStringList{"a+", "b-"}));
    scripted.late(kList, false);
  }
}

// Pins down that `load_failed()` speaks for a board with nothing to show yet. Three loads run on
// one notifier: a failure, a success that clears the error, and a second failure that leaves both
// the flag and the rows as they were.
TEST_F(KdsNotifierTest, AFirstFailedLoadShowsTheErrorUntilALoadSucceedsALaterOneKeepsTheTickets) {
  KdsNotifier board(core, &shared, std::nullopt);
  scripted.fail(kList, VeltoError::offline(QStringLiteral("no route")));
  board.load();
  settle();
  EXPECT_TRUE(board.load_failed());
  EXPECT_FALSE(board.loaded());
  // The outbox figures are read even so.
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::list_outbox), 1);

  scripted.answer(kList, kds_board_of({kds_ticket("t1", {kds_line("a")})}));
  // The skew changes between two loads to show that a load reads it again, rather than once when
  // the notifier is made.
  scripted.answer(core_bridge::fn::clock_skew_minutes, qint32{3});
  board.load();
  settle();
  EXPECT_FALSE(board.load_failed());
  EXPECT_TRUE(board.loaded());
  EXPECT_EQ(board.clock_skew_minutes(), 3);

  scripted.fail(kList, VeltoError::internal(QStringLiteral("disk")));
  board.load();
  settle();
  EXPECT_FALSE(board.load_failed());
  EXPECT_EQ(bumped_lines(board), (QStringList{"a-"}));
}

// Four lines, where l1 succeeds and l2 fails, show that the run is sequential: l3 and l4 are not
// sent. Bumps are held so that the state between two answers can be looked at.
TEST_F(KdsNotifierTest, BumpAllStopsAtTheFirstFailureWithOneToastAndOneReload) {
  scripted.answer(kList, kds_board_of({kds_ticket("t1", {kds_line("l1"), kds_line("l2"), kds_line("l3"), kds_line("l4")})}));
  KdsNotifier board(core, &shared, std::nullopt);
  board.load();
  settle();
  // The first load has already counted as a board read, so the later check compares against this
  // figure.
  const auto reads_before = scripted.calls_of(kList);
  scripted.late(core_bridge::fn::kds_bump);
  board.bumpAll(QStringLiteral("t1"));
  board.bumpAll(QStringLiteral("t1"));  // a second tap while it runs
  EXPECT_TRUE(board.bumping_all(QStringLiteral("t1")));
  // Reads the mark through the model role, as a view would, to show that the row follows the
  // notifier's own `bumping_all()` at the start and at the end of the run.
  const auto bumping_row = [&] { return board.tickets()->index(0).data(KdsTicketsModel::BumpingAllRole).toBool(); };
  EXPECT_TRUE(bumping_row());
  QList<int> bumps = pending_of(core_bridge::fn::kds_bump);
  // One call is pending despite four lines and two taps: the next line waits for the previous
  // answer, and the second tap starts no second run.
  ASSERT_EQ(bumps.size(), 1);
  EXPECT_EQ(scripted.log()[bumps[0]].arg(QStringLiteral("line_id")).toString(), QStringLiteral("l1"));
  ASSERT_TRUE(scripted.release(bumps[0], ok()));
  settle();
  bumps = pending_of(core_bridge::fn::kds_bump);
  ASSERT_EQ(bumps.size(), 1);
  EXPECT_EQ(scripted.log()[bumps[0]].arg(QStringLiteral("line_id")).toString(), QStringLiteral("l2"));
  ASSERT_TRUE(scripted.release(bumps[0], ::velto::ui::testing::failure(VeltoError::transient(QStringLiteral("x")))));
  settle();
  EXPECT_TRUE(pending_of(core_bridge::fn::kds_bump).isEmpty());
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::kds_bump), 2);
  EXPECT_FALSE(board.bumping_all(QStringLiteral("t1")));
  EXPECT_FALSE(bumping_row());
  EXPECT_EQ(scripted.feedback()->toasts().size(), 1);
  EXPECT_EQ(scripted.feedback()->toasts()[0].tone, QStringLiteral("danger"));
  // One read for the whole run: l1's success does not bring a reload of its own on top of the one
  // after the failure.
  EXPECT_EQ(scripted.calls_of(kList) - reads_before, 1);
  scripted.late(core_bridge::fn::kds_bump, false);

  // A ticket whose lines are all bumped: no call, no reload.
  scripted.answer(kList, kds_board_of({kds_ticket("t2", {kds_line("m1", true)})}));
  board.load();
  settle();
  const auto reads = scripted.calls_of(kList);
  board.bumpAll(QStringLiteral("t2"));
  settle();
  // Still 2, because the log keeps the l1 and l2 calls from the first half of the test.
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::kds_bump), 2);
  EXPECT_EQ(scripted.calls_of(kList), reads);
}

// A line the bill voided is nothing to cook: "Bump all" bumps only the others, a tap on it sends
// nothing, and its ticket is ready once the others are done.
TEST_F(KdsNotifierTest, AVoidedLineIsNeitherBumpedNorWaitedFor) {
  const KdsLineView voided = kds_line("v1");
  const KdsLineView also_voided = kds_line("v2");
  // The voided lines stand first and third, so the run has to step over one at its start and one
  // between two live lines. The second argument names them by id; the line records themselves
  // carry no void mark.
  scripted.answer(kList, kds_board_of({kds_ticket("t1", {voided, kds_line("l1"), also_voided, kds_line("l2")})}, {"v1", "v2"}));
  KdsNotifier board(core, &shared, std::nullopt);
  board.load();
  settle();
  KdsLinesModel* lines = board.tickets()->lines_of(0);
  ASSERT_NE(lines, nullptr);
  EXPECT_TRUE(lines->index(0).data(KdsLinesModel::VoidedRole).toBool());
  EXPECT_FALSE(lines->index(1).data(KdsLinesModel::VoidedRole).toBool());

  board.toggleLine(QStringLiteral("v1"));
  settle();
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::kds_bump), 0) << "a tap on a voided line";
  board.bumpAll(QStringLiteral("t1"));
  settle();
  QStringList bumped;
  // The log is in call order, so the list checks the sequence as well as which lines were sent.
  for (const auto& call : scripted.log()) {
    if (call.function == core_bridge::fn::kds_bump) bumped << call.arg(QStringLiteral("line_id")).toString();
  }
  EXPECT_EQ(bumped, (QStringList{"l1", "l2"}));

  // The ticket is still "firing" and v1 and v2 are still unbumped, so ready can come just from
  // counting voided lines as done beside the bumped l1 and l2.
  scripted.answer(kList, kds_board_of({kds_ticket("t1", {voided, kds_line("l1", true), also_voided, kds_line("l2", true)})}, {"v1", "v2"}));
  board.load();
  settle();
  EXPECT_TRUE(board.tickets()->index(0).data(KdsTicketsModel::ReadyRole).toBool());
}

TEST_F(KdsNotifierTest, ALineTappedTwiceSendsOneCallAndATapOnABumpedLineUnbumps) {
  scripted.answer(kList, kds_board_of({kds_ticket("t1", {kds_line("a"), kds_line("b", true)})}));
  KdsNotifier board(core, &shared, std::nullopt);
  board.load();
  settle();
  // The busy mark is the line row's own role, and only that row is told of it.
  KdsLinesModel* lines = board.tickets()->lines_of(0);
  // This pointer is used again after the bump and the board read that follows it, so the test
  // relies on the ticket keeping the same lines model across a load.
  ASSERT_NE(lines, nullptr);
  const auto busy_of = [&](int row) { return lines->index(row).data(KdsLinesModel::BusyRole).toBool(); };
  QList<int> told;
  QObject::connect(lines, &QAbstractItemModel::dataChanged, lines,
                   [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                     EXPECT_EQ(from.row(), to.row());
                     if (roles.contains(KdsLinesModel::BusyRole)) told.append(from.row());
                   });
  scripted.late(core_bridge::fn::kds_bump);
  board.toggleLine(QStringLiteral("a"));
  board.toggleLine(QStringLiteral("a"));
  // The second tap falls while the first call is unanswered and is dropped; it does not queue an
  // unbump.
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::kds_bump), 1);
  EXPECT_TRUE(board.line_busy(QStringLiteral("a")));
  EXPECT_TRUE(busy_of(0));
  EXPECT_FALSE(busy_of(1));
  EXPECT_EQ(told, QList<int>{0});
  ASSERT_TRUE(scripted.release(pending_of(core_bridge::fn::kds_bump)[0], ok()));
  settle();
  EXPECT_FALSE(board.line_busy(QStringLiteral("a")));
  EXPECT_FALSE(busy_of(0));
  // Row 0 is told twice, once when the mark is set and once when it clears; row 1 does not appear.
  EXPECT_EQ(told, (QList<int>{0, 0}));
  board.toggleLine(QStringLiteral("b"));
  settle();
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::kds_unbump), 1);
  EXPECT_EQ(scripted.last(core_bridge::fn::kds_unbump).arg(QStringLiteral("line_id")).toString(), QStringLiteral("b"));
  scripted.late(core_bridge::fn::kds_bump, false);
}

// "Bump all" on the left card makes it ready, which the core orders after the firing one: the
// card stays under the cook's finger (and so does the right one when it is the one touched) until
// no card was touched for the settle time; the next load then gives the core's order.
TEST_F(KdsNotifierTest, TheCardJustTouchedKeepsItsPlaceUntilTheBoardSettles) {
  // Takes the ticket by value, so a, b and c stay unbumped for the next case.
  const auto ready = [](KdsTicketView t) {
    t.status = QStringLiteral("ready");
    for (KdsLineView& l : t.items) l.bumped = true;
    return t;
  };
  const KdsTicketView a = kds_ticket("a", {kds_line("a1")});
  const KdsTicketView b = kds_ticket("b", {kds_line("b1")});
  const KdsTicketView c = kds_ticket("c", {kds_line("c1")});
  const auto order = [](const KdsNotifier& n) {
    QStringList ids;
    for (const KdsTicketView& t : n.tickets()->rows()) ids << t.id;
    return ids.join(u' ');
  };
  // In the first case the core answers b c a, but a was touched at place 0, so it stays there and
  // b and c fill the rest: "a b c". In the last case c is already at place 2 in both lists, so the
  // held and settled orders are equal, which shows that the untouched cards still reflow at once.
  struct Case {
    const char* name;
    std::function<void(KdsNotifier&)> touch;
    QList<KdsTicketView> after;  // the core's order once the touch landed
    const char* held;            // the board while the finger works
    const char* settled;         // the board after the settle time
  } cases[] = {
      {"bump all on the left card", [](KdsNotifier& n) { n.bumpAll(QStringLiteral("a")); }, {b, c, ready(a)}, "a b c",
       "b c a"},
      {"a line of the middle card", [](KdsNotifier& n) { n.toggleLine(QStringLiteral("b1")); }, {a, c, ready(b)},
       "a b c", "a c b"},
      {"a line of the right card, the others reordered", [](KdsNotifier& n) { n.toggleLine(QStringLiteral("c1")); },
       {b, a, ready(c)}, "b a c", "b a c"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::int64_t now = 1'000'000;
    scripted.answer(kList, kds_board_of({a, b, c}));
    KdsNotifier board(core, &shared, std::nullopt);
    // The clock is read through a reference, so moving `now` moves the notifier's time without any
    // real waiting.
    board.set_clock([&now] { return now; });
    QAbstractItemModelTester tester(board.tickets(), QAbstractItemModelTester::FailureReportingMode::Warning);
    board.load();
    settle();
    ASSERT_EQ(order(board), "a b c");
    // Set before the touch, because the read that follows the bump must already meet the new
    // order.
    scripted.answer(kList, kds_board_of(k.after));
    k.touch(board);
    settle();
    EXPECT_EQ(order(board), k.held);
    // One millisecond short of the limit the card is still held. The load made here must not
    // restart the wait: one more millisecond, exactly kSettleMs after the touch, releases it.
    now += KdsNotifier::kSettleMs - 1;
    board.load();
    settle();
    EXPECT_EQ(order(board), k.held) << "within the settle time";
    now += 1;
    board.load();
    settle();
    EXPECT_EQ(order(board), k.settled);
    EXPECT_TRUE(board.pinned().isEmpty());
  }
}

// Each of the four items tests one condition: o1 is a kitchen bump but pending, and o3 is dead but
// not a kitchen operation, so both are left out. o2 and o4 show that bumps and unbumps both count.
TEST_F(KdsNotifierTest, OnlyDeadKitchenBumpsAreRefusedAndDiscardDropsEachInOrder) {
  scripted.answer(core_bridge::fn::list_outbox, QList<OutboxItemView>{outbox_item("o1", "bump_kitchen", "pending"),
                                                    outbox_item("o2", "unbump_kitchen", "dead"),
                                                    outbox_item("o3", "create_order", "dead"),
                                                    outbox_item("o4", "bump_kitchen", "dead")});
  KdsNotifier board(core, &shared, std::nullopt);
  board.loadOutbox();
  settle();
  ASSERT_EQ(board.refused_count(), 2);
  EXPECT_EQ(board.dead_bumps()[0].id, QStringLiteral("o2"));

  scripted.answer(core_bridge::fn::discard_outbox_item, true);
  // Taken before the discard, so that two dropped items can be told apart from the number of
  // reloads they cause.
  const auto reads = scripted.calls_of(kList);
  board.discardRefused();
  settle();
  QStringList discarded;
  for (const auto& call : scripted.log()) {
    if (call.function == core_bridge::fn::discard_outbox_item) discarded.append(call.arg(QStringLiteral("outbox_id")).toString());
  }
  EXPECT_EQ(discarded, (QStringList{"o2", "o4"}));
  // The kitchen revision moved once: one reload.
  EXPECT_EQ(scripted.calls_of(kList) - reads, 1);
}

}  // namespace
}  // namespace velto::ui::queue
