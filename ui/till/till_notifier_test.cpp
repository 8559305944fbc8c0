// The till tab's state on the scripted fake core: which reads a pass makes for whom, what a failed
// read leaves, the drawers' order, the notices' toast, passes that overlap, and the two acts.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/providers.h"
#include "frame/timer_source.h"
#include "scripted_core.h"
#include "till/till_notifier.h"
#include "till/till_test_support.h"

namespace velto::ui::till {
namespace till_model_test {

using core_bridge::BranchOpenTillView;
using core_bridge::OrderSummaryView;
using core_bridge::TillReportView;
using core_bridge::TillStatsView;
using core_bridge::TillSummaryView;
using core_bridge::TillView;
using core_bridge::VeltoError;
using ::velto::ui::testing::ok;

namespace fn = core_bridge::fn;

using testing::FakeShell;

// The status argument counts for a closed till alone: an open one gets "open" whatever is passed.
// Leaving the difference out gives a till with no known difference, which is not the same as 0:
// the status cases below word the two differently.
TillSummaryView summary(const char* id, bool open, std::optional<qint64> difference = std::nullopt,
                        const char* status = "closed") {
  TillSummaryView t;
  t.id = QString::fromLatin1(id);
  t.is_open = open;
  t.status = QString::fromLatin1(open ? "open" : status);
  t.cash_discrepancy_minor = difference;
  return t;
}

// The id goes into the teller's name, which serves as a marker: a test that scripts an "old" and a
// "new" report tells by it which answer the notifier kept.
TillReportView report_of(const char* id) {
  TillReportView r;
  r.teller_name = QString::fromLatin1(id);
  return r;
}

OrderSummaryView order_of(const char* id, bool queued) {
  OrderSummaryView o;
  o.id = QString::fromLatin1(id);
  o.unsynced = queued;
  return o;
}

// The ids come out in row order, so comparing the list checks the sorting as well as the contents.
QStringList ids_of(const RecordRows<TillSummaryView>& rows) {
  QStringList out;
  for (const auto& t : rows.rows()) out << t.id;
  return out;
}

// Both groups keep their incoming order: from A closed, B open, C closed, D open come B, D and
// then A, C. A plain sort that swapped equals would fail here.
TEST(TillRules, DrawersPutOpenTillsFirstAndTheStatusFollowsTheDifference) {
  const QList<TillSummaryView> tills{summary("A", false), summary("B", true), summary("C", false), summary("D", true)};
  QStringList order;
  for (const auto& t : drawers_of(tills)) order << t.id;
  EXPECT_EQ(order, (QStringList{"B", "D", "A", "C"}));

  // The cases fix which fact wins. An open till says so even with a difference of -5, and a forced
  // close outranks a difference of 0 that would otherwise read as balanced. Of the plainly closed
  // ones, no difference is "closed", 0 is "balanced", and a single minor unit either way is
  // already short or over, with no tolerance.
  struct Case {
    TillSummaryView till;
    TillStatus want;
  } cases[] = {
      {summary("a", true, -5), {"tills.open_now", "accent"}},
      {summary("b", false, 0, "force_closed"), {"tills.force_closed", "danger"}},
      {summary("c", false), {"tills.closed", "neutral"}},
      {summary("d", false, 0), {"tills.balanced", "success"}},
      {summary("e", false, -1), {"tills.short", "danger"}},
      {summary("f", false, 1), {"tills.over", "warning"}},
  };
  for (const auto& c : cases) EXPECT_EQ(till_status(c.till), c.want) << c.till.id.toStdString();
}

// Tests change the scripted answers, then build the notifier with make() or call refresh(), and
// look at the notifier's state and at the core's call log. The answers must be in place before the
// pass that reads them starts.
class TillNotifierTest : public ::testing::Test {
 protected:
  // The stop and the reset come before the start, so that each test gets a core and a bridge of
  // its own, whatever ran earlier in the process. The answers that follow describe a manager with
  // an open till and visible figures; a test overrides the ones it is about.
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    shell = std::make_unique<FakeShell>(core);
    scripted.answer(fn::can, true);
    scripted.answer(fn::refresh_till, std::optional<TillView>{});
    own_till(true);
    scripted.answer(fn::till_figures_visible, true);
    scripted.answer(fn::branch_open_tills, QList<BranchOpenTillView>{});
    scripted.answer(fn::till_drawer_report, ::velto::ui::testing::drawer_report(report_of("t1")));
    scripted.answer(fn::list_till_orders, QList<OrderSummaryView>{order_of("o1", true), order_of("o2", false)});
    scripted.answer(fn::list_cash_movements, QList<core_bridge::LedgerCashMovementView>{});
    // The open till is listed second on purpose: the notifier has to turn A, B into B, A. The
    // print tests below count on that order, with B at index 0 and A at index 1.
    scripted.answer(fn::list_tills, QList<TillSummaryView>{summary("A", false), summary("B", true)});
    scripted.answer(fn::open_bills_notice, std::optional<core_bridge::OpenBillsNoticeView>{});
    scripted.answer(fn::till_stats_checked, TillStatsView{4200, 2});
    scripted.answer(fn::take_pay_out_notices, QList<QString>{});
  }
  // The model is destroyed first, while the core whose handle it was given still runs. The toast
  // loop ends when none is current and is capped at eight rounds, so a toast that would not go
  // cannot hang the teardown.
  void TearDown() override {
    model.reset();
    // The toasts the model showed go with the test: none stays over a later test's window.
    for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
      AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Having no till is a successful answer holding an empty optional, not a failed read.
  void own_till(bool has) {
    TillView t;
    t.id = QStringLiteral("t1");
    t.is_open = true;
    scripted.answer(fn::own_open_till, has ? std::optional<TillView>(t) : std::nullopt);
  }
  // One answer can queue the next step of a pass, so a single round of events would not carry it
  // to its end. No real time is waited for, and a call held back by late() stays pending through
  // all 20 rounds.
  static void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // The constructor starts a first pass and settle() lets it finish, so passes() is 1 on return
  // unless a read is held back. A further call in the same test destroys the earlier notifier, and
  // references to that one must not be used again.
  TillNotifier& make() {
    model = std::make_unique<TillNotifier>(core, &shared, shell.get());
    settle();
    return *model;
  }
  // The pending numbers are indexes into the call log, which is where the function of each is
  // looked up. The same numbers are what release() takes.
  QList<int> pending_of(int function) const {
    QList<int> out;
    const auto log = scripted.log();
    for (int call : scripted.pending()) {
      if (log[call].function == function) out.append(call);
    }
    return out;
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::SharedState shared;
  std::unique_ptr<FakeShell> shell;
  // Declared last so that it is destroyed before the shell, the shared state and the core handle
  // it was built from, even without the reset in TearDown.
  std::unique_ptr<TillNotifier> model;
};

// Three separate conditions are at work: the branch right decides the list of tills, an own till
// decides the report and the orders, and the statistics need both an own till and visible figures.
// The last two rows each take one of those away, and the statistics are not asked for in either.
TEST_F(TillNotifierTest, APassReadsOnlyWhatTheUserMaySeeAndHas) {
  struct Case {
    const char* name;
    bool manager;
    bool has_till;
    bool figures;
    bool lists_tills;
    bool reads_till;
    bool asks_stats;
  } cases[] = {
      {"manager with a till and figures", true, true, true, true, true, true},
      {"teller without the branch right", false, true, true, false, true, true},
      {"figures hidden", true, true, false, true, true, false},
      {"no own till", true, false, true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.answer(fn::can, c.manager);
    scripted.answer(fn::till_figures_visible, c.figures);
    own_till(c.has_till);
    // The call log runs on across the cases, so each case compares with the counts taken just
    // before its notifier is made.
    const auto lists_before = scripted.calls_of(fn::list_tills);
    const auto reports_before = scripted.calls_of(fn::till_drawer_report);
    const auto stats_before = scripted.calls_of(fn::till_stats_checked);
    TillNotifier& m = make();
    EXPECT_FALSE(m.loading());
    EXPECT_EQ(m.passes(), 1);
    EXPECT_EQ(m.has_till(), c.has_till);
    EXPECT_EQ(m.is_manager(), c.manager);
    EXPECT_EQ(scripted.calls_of(fn::list_tills) - lists_before, c.lists_tills ? 1 : 0);
    EXPECT_EQ(scripted.calls_of(fn::till_drawer_report) - reports_before, c.reads_till ? 1 : 0);
    EXPECT_EQ(scripted.calls_of(fn::till_stats_checked) - stats_before, c.asks_stats ? 1 : 0);
    EXPECT_EQ(ids_of(*m.drawers()), c.lists_tills ? QStringList({"B", "A"}) : QStringList());
    EXPECT_EQ(m.stats().has_value(), c.asks_stats);
    EXPECT_EQ(m.report().has_value(), c.reads_till);
    // Of the two scripted orders only o1 is unsynced, hence 1; with no own till the orders add
    // nothing and the count is 0.
    EXPECT_EQ(m.queued_orders(), c.reads_till ? 1 : 0);
  }
}

// The cash card's lines: the opening float and cash sales always, the cash paid in and out, the
// other drawer movements (a safe drop) and the cash refunds only when there were some, the cash
// out (a positive sum in the report) shown taken away; "Offline" is the session's, whoever made
// the report's figures.
TEST_F(TillNotifierTest, TheCashCardListsWhatMovedAndOfflineFollowsTheSession) {
  // The net figure is what brings out the other movements. In the first four cases it equals in
  // minus out, for example 500 - 1250 = -750, and no extra line appears. In the last, in and out
  // are 0 while the net is -2000, and that remainder gets the "till.cash_moves" line.
  struct Case {
    const char* name;
    qint64 in, out, net, cash_refunds;
    QStringList labels;
    bool online, from_server, offline;
  } cases[] = {
      {"out only, online, made here", 0, 1250, -1250, 0, {"till.opening_float", "till.cash_sales", "till.paid_out"}, true, false, false},
      {"in only, offline, from the server", 500, 0, 500, 0, {"till.opening_float", "till.cash_sales", "till.paid_in"}, false, true, true},
      {"both", 500, 1250, -750, 0, {"till.opening_float", "till.cash_sales", "till.paid_in", "till.paid_out"}, true, true, false},
      {"neither", 0, 0, 0, 0, {"till.opening_float", "till.cash_sales"}, false, false, true},
      {"a safe drop and a cash refund", 0, 0, -2000, 900,
       {"till.opening_float", "till.cash_sales", "till.cash_moves", "till.refunds_cash"}, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TillReportView r = report_of("t1");
    r.opening_cash_minor = 5000;
    r.cash_movements_in_minor = c.in;
    r.cash_movements_out_minor = c.out;
    r.cash_movements_net_minor = c.net;
    r.refunds_issued_cash_minor = c.cash_refunds;
    r.synced = c.from_server;
    scripted.answer(fn::till_drawer_report, ::velto::ui::testing::drawer_report(r));
    // The session's and the report's flags are set apart on purpose: the first case is online with
    // a report not made by the server, the second the reverse. A notifier that took "offline" from
    // the report would fail both.
    core_bridge::SessionSnapshot session;
    session.online = c.online;
    scripted.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(session));
    // The check below searches the log for the negated cash out. The first and third cases both
    // pay out 1250, so a formatting call left from the first could satisfy the third.
    scripted.forget(fn::format_money);
    const TillNotifier& m = make();
    QStringList labels;
    // Each line is a label and an amount in one string. The scripted labels are bare keys without
    // a no-break space, so the part before the first such space is the whole label.
    for (const QVariant& line : m.figures().value(QStringLiteral("cashLines")).toList())
      labels << line.toString().section(QChar(0x00A0), 0, 0);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(m.figures().value(QStringLiteral("offline")).toBool(), c.offline);
    if (c.out > 0) {
      bool shown_below_zero = false;
      for (const auto& call : scripted.log())
        shown_below_zero = shown_below_zero || (call.function == fn::format_money &&
                                                call.arg(QStringLiteral("amount_minor")).toLongLong() == -c.out);
      EXPECT_TRUE(shown_below_zero) << "the cash out is shown taken away";
    }
  }
}

// The subtitle and the cash card are worded in the language in force: a language change after the
// pass words them again, from English to Arabic and back.
TEST_F(TillNotifierTest, ALanguageChangeWordsTheSubtitleAndTheCardsAgain) {
  // The opening time is there to give the subtitle something to word. The clock text expected is
  // the scripted format_stamp answer, not something this test works out from 07:30 UTC.
  TillView own;
  own.id = QStringLiteral("t1");
  own.is_open = true;
  own.teller_name = QStringLiteral("Mona");
  own.opened_at = QStringLiteral("2026-01-01T07:30:00Z");
  scripted.answer(fn::own_open_till, std::optional<TillView>(own));
  struct Words {
    QString open_since, stamp;
  };
  const Words english{QStringLiteral("open since"), QStringLiteral("Jan 1 \u00B7 09:30 AM")};
  const Words arabic{QStringLiteral("مفتوحة منذ"), QStringLiteral("1 يناير \u00B7 09:30 ص")};
  // The one scripted answer serves every key, which is why the cash card's first label is also
  // expected to begin with the "open since" words.
  const auto speak = [&](const Words& w) {
    scripted.answer(fn::tr, w.open_since);
    scripted.answer(fn::format_stamp, w.stamp);
  };
  // The name and the stamp each stand between U+2068 and U+2069, the Unicode marks that isolate a
  // run's direction. Without them a Latin name in an Arabic line, or the reverse, could reorder
  // the text around it.
  const auto subtitle = [](const Words& w) {
    return QStringLiteral("\u2068Mona\u2069 \u00B7 ") + w.open_since + QStringLiteral(" \u2068") + w.stamp + QStringLiteral("\u2069");
  };
  struct Case {
    const char* name;
    const Words& from;
    const Words& to;
  } cases[] = {{"English to Arabic", english, arabic}, {"Arabic to English", arabic, english}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    speak(c.from);
    TillNotifier& m = make();
    ASSERT_EQ(m.subtitle(), subtitle(c.from));
    const int passes = m.passes();
    speak(c.to);
    // No events are processed between the bump and the checks, so the new wording has to be in
    // place as soon as bump() returns.
    Texts::instance()->bump();
    EXPECT_EQ(m.subtitle(), subtitle(c.to));
    // Spaces inside a label become no-break ones, so "open since" is looked for with U+00A0 in the
    // middle. If there were no lines at all, value(0) would give an empty text and the check would
    // fail rather than crash.
    EXPECT_TRUE(m.figures().value(QStringLiteral("cashLines")).toList().value(0).toString().startsWith(
        QString(c.to.open_since).replace(QLatin1Char(' '), QChar(0x00A0))))
        << "the cards' labels follow too";
    EXPECT_EQ(m.passes(), passes) << "worded again from what was read, not read again";
  }
}

// After a failure the notifier must not go on showing figures it could not confirm. The recovery
// answers with a single till where there were two, so rows kept from before the failure would show
// up as B, A instead of A.
TEST_F(TillNotifierTest, AFailedReadClearsWhatItShowedAndTheNextGoodOneShowsItAgain) {
  TillNotifier& m = make();
  ASSERT_TRUE(m.report());
  ASSERT_EQ(m.drawers()->rowCount(), 2);
  scripted.fail(fn::till_drawer_report, VeltoError::offline(QStringLiteral("down")));
  scripted.fail(fn::list_tills, VeltoError::offline(QStringLiteral("down")));
  m.refresh();
  settle();
  EXPECT_FALSE(m.report());
  EXPECT_EQ(m.drawers()->rowCount(), 0);

  scripted.answer(fn::till_drawer_report, ::velto::ui::testing::drawer_report(report_of("t1")));
  scripted.answer(fn::list_tills, QList<TillSummaryView>{summary("A", false)});
  m.refresh();
  settle();
  EXPECT_TRUE(m.report());
  EXPECT_EQ(ids_of(*m.drawers()), QStringList{"A"});
}

TEST_F(TillNotifierTest, PendingPayOutNoticesMakeOneToast) {
  // Several notices are joined by line breaks into a single toast, and an empty list shows none.
  // The feedback is cleared for each case so that the second does not count the first one's toast.
  struct Case {
    QList<QString> notices;
    int toasts;
  } cases[] = {{{"first", "second"}, 1}, {{}, 0}};
  for (const auto& c : cases) {
    scripted.feedback()->clear();
    scripted.answer(fn::take_pay_out_notices, c.notices);
    make();
    ASSERT_EQ(scripted.feedback()->toasts().size(), c.toasts);
    if (c.toasts) {
      const auto& toast = scripted.feedback()->toasts().first();
      EXPECT_EQ(toast.message, QStringLiteral("first\nsecond"));
      EXPECT_EQ(toast.tone, QStringLiteral("warning"));
      EXPECT_EQ(toast.glyph, QStringLiteral("exclamationmark.triangle"));
    }
  }
}

// The order of steps matters: the first read is held, the scripted answer is changed to "new", the
// ticks arrive, and then the held read is released with "old". If passes could overlap, the late
// "old" answer might overwrite the newer one.
TEST_F(TillNotifierTest, OverlappingRefreshesRunOneAfterTheOtherSoTheNewerFiguresStay) {
  // With a tick during the pass, a second pass reads the new report and it stays; without one, the
  // pass's own answer stays.
  for (const bool tick_meanwhile : {true, false}) {
    SCOPED_TRACE(tick_meanwhile ? "a tick while reading" : "no tick");
    scripted.answer(fn::till_drawer_report, ::velto::ui::testing::drawer_report(report_of("old")));
    scripted.late(fn::till_drawer_report);
    TillNotifier& m = make();
    const QList<int> first = pending_of(fn::till_drawer_report);
    ASSERT_EQ(first.size(), 1);
    scripted.answer(fn::till_drawer_report, ::velto::ui::testing::drawer_report(report_of("new")));
    if (tick_meanwhile) {
      // Fifty ticks during one pass must leave a single further pass behind: passes() ends at 2,
      // not 51.
      for (int i = 0; i < 50; ++i) shared.ticks()->drawer()->bump();
    }
    // No second pass starts while the first reads.
    EXPECT_EQ(pending_of(fn::till_drawer_report).size(), 1);
    // The old report is handed over explicitly, because the scripted answer has been "new" since
    // the read began.
    scripted.release(first[0], ok(::velto::ui::testing::drawer_report(report_of("old"))));
    scripted.late(fn::till_drawer_report, false);
    settle();
    // A report read that began before holding was switched off is still waiting and has to be let
    // go here, or its pass would not end and passes() would stay short.
    for (int call : pending_of(fn::till_drawer_report)) scripted.release(call);
    settle();
    EXPECT_EQ(m.passes(), tick_meanwhile ? 2 : 1);
    ASSERT_TRUE(m.report());
    EXPECT_EQ(m.report()->teller_name, tick_meanwhile ? QStringLiteral("new") : QStringLiteral("old"));
  }
}

// Given another shell (and another shared state), the tab reads again on the changes of those only:
// a shell or state left behind starts no pass, with or without a shared state beside the shell.
TEST_F(TillNotifierTest, TheTabFollowsOnlyTheShellAndStateItWasLastGiven) {
  for (const bool with_shared : {true, false}) {
    SCOPED_TRACE(with_shared ? "with a shared state" : "a shell alone");
    // The second state and both shells belong to this round of the loop. The notifier is a local
    // declared after them, not the fixture's model, so it is destroyed before what it points to.
    frame::SharedState other;
    frame::TickNotifier first_shell, second_shell;  // a shell is followed by its changed()
    TillNotifier m(core, with_shared ? &shared : nullptr, &first_shell);
    settle();
    m.set_shell(&second_shell);
    if (with_shared) m.set_shared(&other);
    settle();
    // The baseline is taken after the switch has settled, so passes started by set_shell() or
    // set_shared() themselves are not counted. From here the three bumps on what was left behind
    // must add none, and each bump on what is followed exactly one.
    const int passes = m.passes();
    first_shell.bump();
    shared.ticks()->drawer()->bump();
    shared.connectivity_pulse()->bump();
    settle();
    EXPECT_EQ(m.passes(), passes);
    second_shell.bump();
    settle();
    EXPECT_EQ(m.passes(), passes + 1);
    if (with_shared) {
      other.ticks()->drawer()->bump();
      settle();
      EXPECT_EQ(m.passes(), passes + 2);
    }
  }
}

// While A's report is being read, a request for B is turned away: its callback runs before
// fetch_drawer_report() returns, with no report, and no second read reaches the core.
TEST_F(TillNotifierTest, ADrawerReportAtATimeAndARefusalSaysWhy) {
  struct Case {
    VeltoError error;
    const char* message;
    const char* glyph;
    const char* tone;
  } cases[] = {
      {VeltoError::forbidden(QStringLiteral("till"), QStringLiteral("read")), "spot.blind", "lock", "warning"},
      {VeltoError::offline(QStringLiteral("down")), "err.generic", "xmark.circle", "danger"},
  };
  TillNotifier& m = make();
  for (const auto& c : cases) {
    scripted.feedback()->clear();
    scripted.late(fn::till_drawer_report_for);
    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // report. Empty outside means still waiting; filled outside and empty inside means answered
    // without a report.
    std::optional<std::optional<core_bridge::TillDrawerReport>> first, second;
    m.fetch_drawer_report(QStringLiteral("A"), [&](auto r) { first = r; });
    EXPECT_EQ(m.drawer_report_loading_id(), QStringLiteral("A"));
    m.fetch_drawer_report(QStringLiteral("B"), [&](auto r) { second = r; });
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);
    ASSERT_EQ(pending_of(fn::till_drawer_report_for).size(), 1);
    scripted.release(pending_of(fn::till_drawer_report_for)[0], ::velto::ui::testing::failure(c.error));
    scripted.late(fn::till_drawer_report_for, false);
    settle();
    ASSERT_TRUE(first);
    EXPECT_FALSE(*first);
    EXPECT_EQ(m.drawer_report_loading_id(), QString());
    // Exactly one toast: the core's refusal of A is explained, while turning B away shows nothing.
    // A forbidden read gets its own words and lock glyph, any other failure tried here the generic
    // ones.
    ASSERT_EQ(scripted.feedback()->toasts().size(), 1);
    const auto& toast = scripted.feedback()->toasts().first();
    EXPECT_EQ(toast.message, QString::fromLatin1(c.message));
    EXPECT_EQ(toast.glyph, QString::fromLatin1(c.glyph));
    EXPECT_EQ(toast.tone, QString::fromLatin1(c.tone));
  }
}

// As with the reports, a second close during the first is answered with false at once and is not
// sent: the single pending call is the one for X. The closing id must be empty again afterwards.
TEST_F(TillNotifierTest, AForceCloseAtATimeAndASuccessRefreshesFirst) {
  TillNotifier& m = make();
  scripted.late(fn::force_close_till);
  std::optional<bool> first, second;
  m.force_close(QStringLiteral("X"), QStringLiteral("reason"), [&](bool r) { first = r; });
  m.force_close(QStringLiteral("Y"), QStringLiteral("reason"), [&](bool r) { second = r; });
  ASSERT_TRUE(second);
  EXPECT_FALSE(*second);
  ASSERT_EQ(pending_of(fn::force_close_till).size(), 1);
  EXPECT_EQ(scripted.last(fn::force_close_till).arg(QStringLiteral("till_id")), QStringLiteral("X"));
  scripted.release(pending_of(fn::force_close_till)[0], ok());
  scripted.late(fn::force_close_till, false);
  settle();
  ASSERT_TRUE(first);
  EXPECT_TRUE(*first);
  // One pass came from make() and one from the successful close.
  EXPECT_EQ(m.passes(), 2);
  EXPECT_EQ(m.force_closing_id(), QString());

  // A failed close answers false and reads nothing again, so the count stays at 2.
  scripted.fail(fn::force_close_till, VeltoError::offline(QStringLiteral("down")));
  std::optional<bool> refused;
  m.force_close(QStringLiteral("X"), QStringLiteral("reason"), [&](bool r) { refused = r; });
  settle();
  ASSERT_TRUE(refused);
  EXPECT_FALSE(*refused);
  EXPECT_EQ(m.passes(), 2);
}

// As with the drawers, both groups keep their incoming order: A, B, C, D with B and D on this
// device become B, D, A, C.
TEST(TillRules, ThisDevicesOpenTillsComeFirst) {
  const auto open = [](const char* id, bool here) {
    BranchOpenTillView t;
    t.till_id = QString::fromLatin1(id);
    t.this_device = here;
    return t;
  };
  QStringList order;
  for (const auto& t : branch_tills_of({open("A", false), open("B", true), open("C", false), open("D", true)})) {
    order << t.till_id;
  }
  EXPECT_EQ(order, (QStringList{"B", "D", "A", "C"}));
}

// Printing a drawer goes through three steps these tests can stop or watch: the report is read
// from the core, rendered to bytes by the core, and sent to the printer. TearDown resets the model
// before this class's members are destroyed, so the model does not outlive the TillPrinter it was
// given.
class DrawerPrintTest : public TillNotifierTest {
 protected:
  void SetUp() override {
    TillNotifierTest::SetUp();
    // With this default configuration the report is rendered 32 characters wide, which the first
    // print test checks.
    scripted.answer(fn::device_config, core_bridge::DeviceConfigView{});
    scripted.answer(fn::render_till_drawer_report, QByteArray("REPORT"));
    TillReportView closed = report_of("A");
    closed.expected_cash_minor = 12000;
    scripted.answer(fn::till_drawer_report_for, ::velto::ui::testing::drawer_report(closed));
    printer = std::make_shared<testing::Printer>();
    printing = std::make_unique<TillPrinter>(printer, &timers);
  }
  // The label of drawer `index`'s pill as shown now.
  QString pill(int index) const { return model->drawerStatus(index).value(QStringLiteral("label")).toString(); }

  // Time moves only by advance(), so the two-second and fifteen-second limits are tested to the
  // millisecond without waiting. Declared before the TillPrinter that points to it, and so
  // destroyed after it.
  frame::ManualTimerSource timers;
  std::shared_ptr<testing::Printer> printer;
  std::unique_ptr<TillPrinter> printing;
};

TEST_F(DrawerPrintTest, ADrawersReportPrintsWithoutOrdersOnceAtATimeAndItsOutcomeStandsTwoSeconds) {
  TillNotifier& m = make();
  m.set_printing(printing.get());
  ASSERT_EQ(ids_of(*m.drawers()), (QStringList{"B", "A"}));
  // In manual mode a write stays unfinished in the waiting queue until the test completes it,
  // which keeps the drawer in its printing state for the second press.
  printer->manual = true;
  m.printDrawer(QStringLiteral("A"));
  settle();
  EXPECT_TRUE(m.drawer_printing(QStringLiteral("A")));
  m.printDrawer(QStringLiteral("A"));
  settle();
  EXPECT_EQ(scripted.calls_of(fn::till_drawer_report_for), 1) << "a second press while printing does nothing";
  ASSERT_EQ(printer->sent.size(), 1u);
  EXPECT_EQ(printer->sent[0], QByteArray("REPORT"));
  const auto render = scripted.last(fn::render_till_drawer_report);
  EXPECT_EQ(render.arg(QStringLiteral("width_chars")).toUInt(), 32u);
  EXPECT_TRUE(render.arg(QStringLiteral("orders")).toList().isEmpty()) << "a drawer's report lists no orders";
  EXPECT_EQ(scripted.last(fn::till_drawer_report_for).arg(QStringLiteral("till_id")), QStringLiteral("A"));

  // Giving the result and finishing is what completes the write. The entry is removed from the
  // queue only after that.
  printer->waiting.front()->addResult(true);
  printer->waiting.front()->finish();
  printer->waiting.pop_front();
  settle();
  EXPECT_FALSE(m.drawer_printing(QStringLiteral("A")));
  EXPECT_EQ(pill(1), QStringLiteral("receipt.printed"));
  EXPECT_EQ(pill(0), QStringLiteral("tills.open_now")) << "the other drawer keeps its status";
  // The limit is checked from both sides: at 1999 ms the outcome still stands, and one millisecond
  // later, at 2000, it is gone.
  timers.advance(std::chrono::milliseconds(1999));
  EXPECT_EQ(pill(1), QStringLiteral("receipt.printed"));
  timers.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(pill(1), QStringLiteral("tills.closed")) << "after 2 s the till's status is back";
}

TEST_F(DrawerPrintTest, EachPrintOutcomeShowsItsOwnWordsAndAStuckPrintFailsAtFifteenSeconds) {
  // Without a printer the outcome is there as soon as events settle. The hanging write is still
  // printing at that point and turns into a failure only when the fifteen seconds are advanced.
  struct Case {
    const char* name;
    bool with_printer;
    bool hangs;
    const char* label;
    const char* tone;
  } cases[] = {
      {"no printer", false, false, "receipt.no_printer", "warning"},
      {"a write that never ends", true, true, "receipt.print_failed", "danger"},
  };
  TillNotifier& m = make();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m.set_printing(c.with_printer ? printing.get() : nullptr);
    printer->manual = c.hangs;
    m.printDrawer(QStringLiteral("A"));
    settle();
    if (c.hangs) {
      EXPECT_TRUE(m.drawer_printing(QStringLiteral("A")));
      timers.advance(std::chrono::seconds(15));
      settle();
    }
    EXPECT_FALSE(m.drawer_printing(QStringLiteral("A")));
    const QVariantMap status = m.drawerStatus(1);
    EXPECT_EQ(status.value(QStringLiteral("label")).toString(), QString::fromLatin1(c.label));
    EXPECT_EQ(status.value(QStringLiteral("tone")).toString(), QString::fromLatin1(c.tone));
    // Lets this case's outcome run out, so the next one starts from the till's own status.
    timers.advance(std::chrono::seconds(2));
  }
}

// The chain stops at the first step: nothing is rendered or sent. The refusal is told by the toast
// alone, and the pill stays "tills.closed" instead of showing a failed print.
TEST_F(DrawerPrintTest, ARefusedReportPrintsNothingAndTheRowKeepsItsStatus) {
  TillNotifier& m = make();
  m.set_printing(printing.get());
  scripted.fail(fn::till_drawer_report_for, VeltoError::forbidden(QStringLiteral("till"), QStringLiteral("read")));
  m.printDrawer(QStringLiteral("A"));
  settle();
  EXPECT_TRUE(printer->sent.empty());
  EXPECT_EQ(scripted.calls_of(fn::render_till_drawer_report), 0);
  EXPECT_FALSE(m.drawer_printing(QStringLiteral("A")));
  EXPECT_EQ(pill(1), QStringLiteral("tills.closed"));
  ASSERT_EQ(scripted.feedback()->toasts().size(), 1);
  EXPECT_EQ(scripted.feedback()->toasts().first().message, QStringLiteral("spot.blind"));
}

// Counted from the first outcome, its clearing would fall at 2000 ms. The second print comes at
// 1500, so its outcome stands until 3500: at 2100 it must still show, and at 3500 the till's
// status returns.
TEST_F(DrawerPrintTest, ANewPrintWithinTwoSecondsKeepsItsOwnOutcomeItsFullTime) {
  TillNotifier& m = make();
  m.set_printing(printing.get());
  m.printDrawer(QStringLiteral("A"));
  settle();
  timers.advance(std::chrono::milliseconds(1500));
  m.printDrawer(QStringLiteral("A"));
  settle();
  EXPECT_EQ(printer->sent.size(), 2u);
  timers.advance(std::chrono::milliseconds(600));
  EXPECT_EQ(pill(1), QStringLiteral("receipt.printed")) << "the first print's clearing went with it";
  timers.advance(std::chrono::milliseconds(1400));
  EXPECT_EQ(pill(1), QStringLiteral("tills.closed"));
}

}  // namespace till_model_test
}  // namespace velto::ui::till
