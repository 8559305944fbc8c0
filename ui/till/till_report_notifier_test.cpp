// A till report's state on the scripted fake core: which request shares a state, what an opener's
// report saves, overlapping loads, the orders printed exactly when shown, one print at a time and
// the 15 s limit of a print that never ends, on the manual timer source.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPromise>
#include <QSignalSpy>

#include <deque>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "frame/providers.h"
#include "frame/timer_source.h"
#include "scripted_core.h"
#include "till/till_report_notifier.h"
#include "till/till_test_support.h"

namespace velto::ui::till {
namespace till_report_model_test {

using checkout::PrintState;
using core_bridge::OrderSummaryView;
using core_bridge::TillReportView;
using core_bridge::VeltoError;
using ::velto::ui::testing::failure;
using ::velto::ui::testing::ok;

namespace fn = core_bridge::fn;

using testing::Printer;

// Only the expected cash is set, so that number tells a test which report it is looking at.
core_bridge::TillDrawerReport report_of(qint64 expected) {
  core_bridge::TillDrawerReport r;
  r.report.expected_cash_minor = expected;
  return r;
}

OrderSummaryView order_of(const char* id) {
  OrderSummaryView o;
  o.id = QString::fromLatin1(id);
  return o;
}

class TillReportNotifierTest : public ::testing::Test {
 protected:
  // Core and bridge are process-wide, so what an earlier test left is cleared first. The scripted
  // answers differ by call, 100 for the open till and 200 for one asked by id, which shows the
  // call a report came from.
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    shared.set_core(core);
    scripted.answer(fn::device_config, core_bridge::DeviceConfigView{});
    scripted.answer(fn::till_drawer_report, report_of(100));
    scripted.answer(fn::till_drawer_report_for, report_of(200));
    scripted.answer(fn::list_till_order_rows, ::velto::ui::testing::order_rows({order_of("o1"), order_of("o2")}));
    scripted.answer(fn::list_order_rows_for_till, ::velto::ui::testing::order_rows({order_of("p1")}));
    scripted.answer(fn::render_till_drawer_report, QByteArray("REPORT"));
    scripted.answer(fn::render_order_receipt, QByteArray("RECEIPT"));
    printer = std::make_shared<Printer>();
    printing = std::make_unique<TillPrinter>(printer, &timers);
  }
  void TearDown() override {
    sheets.clear();
    // deleteLater only posts an event; sending it by hand destroys the released states while the
    // core is still running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // One answer can set off the next step, such as a deferred load, its reply and then the
  // queued-commands read, so a single pass may not be enough.
  static void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // The request is fixed by start, so the properties come first. The sheet is kept in sheets,
  // which holds its state alive and shared for later sheets; the reference stays good as the
  // vector grows, because the vector holds pointers.
  TillReportNotifier& sheet(const QVariant& initial = {}, const QString& till_id = {}) {
    auto m = std::make_unique<TillReportNotifier>();
    m->set_shared(&shared);
    m->set_printing(printing.get());
    m->set_initial(initial);
    m->set_till_id(till_id);
    m->start();
    sheets.push_back(std::move(m));
    settle();
    return *sheets.back();
  }
  QVariantList orders_printed() const {
    return scripted.last(fn::render_till_drawer_report).arg(QStringLiteral("orders")).toList();
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::SharedState shared;
  frame::ManualTimerSource timers;
  std::shared_ptr<Printer> printer;
  // Is given the address of timers, so it is declared after it and destroyed before it.
  std::unique_ptr<TillPrinter> printing;
  std::vector<std::unique_ptr<TillReportNotifier>> sheets;
};

TEST_F(TillReportNotifierTest, AnOpenersReportMakesNoCallUntilAReloadAndTheReloadAsksByTillId) {
  struct Case {
    const char* name;
    const char* till_id;
    int function;
    qint64 expected;
  } cases[] = {
      {"a past till", "t9", fn::till_drawer_report_for, 200},
      {"the till open here", "", fn::till_drawer_report, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = scripted.calls_of(c.function);
    TillReportNotifier& m = sheet(QVariant::fromValue(report_of(7)), QString::fromLatin1(c.till_id));
    // Only whether the till's commands still wait is read (for the unconfirmed mark), no report.
    EXPECT_EQ(scripted.calls_of(c.function), before);
    // The opener's 7 matches neither scripted answer, so the source of the report stays visible
    // before and after the reload.
    EXPECT_EQ(m.state()->report()->report.expected_cash_minor, 7);
    m.reload();
    settle();
    EXPECT_EQ(scripted.calls_of(c.function), before + 1);
    EXPECT_EQ(m.state()->report()->report.expected_cash_minor, c.expected);
  }
}

TEST_F(TillReportNotifierTest, OneRequestOneStateAndTwoEqualReportsTwoStates) {
  TillReportNotifier& a = sheet({}, QStringLiteral("t9"));
  TillReportNotifier& b = sheet({}, QStringLiteral("t9"));
  EXPECT_EQ(a.state(), b.state());
  // The second sheet joined the first one's state, so one load served both.
  EXPECT_EQ(scripted.calls_of(fn::till_drawer_report_for), 1);
  TillReportNotifier& own = sheet();
  EXPECT_NE(own.state(), a.state());

  // Equal figures, but start copies each opener's report to its own address, and the address is
  // what the key compares.
  TillReportNotifier& c = sheet(QVariant::fromValue(report_of(7)), QStringLiteral("t9"));
  TillReportNotifier& d = sheet(QVariant::fromValue(report_of(7)), QStringLiteral("t9"));
  EXPECT_NE(c.state(), d.state());
  EXPECT_NE(c.state(), a.state());
}

TEST_F(TillReportNotifierTest, AForbiddenReportHidesTheFiguresAndOtherFailuresAreErrors) {
  struct Case {
    const char* name;
    QByteArray reply;
    bool hidden;
    bool error;
  } cases[] = {
      {"forbidden", failure(VeltoError::forbidden(QStringLiteral("till"), QStringLiteral("blind"))), true, false},
      {"offline", failure(VeltoError::offline(QStringLiteral("down"))), false, true},
      {"a bridge fault", QByteArray(), false, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.reply_to(fn::till_drawer_report_for, c.reply);
    // Earlier sheets stay alive, so each case needs a till id of its own, f1 to f3; a repeated id
    // would return the earlier state without a new load.
    TillReportNotifier& m = sheet({}, QStringLiteral("f%1").arg(++n));
    EXPECT_FALSE(m.state()->report());
    EXPECT_EQ(m.figures_hidden(), c.hidden);
    EXPECT_EQ(m.state()->load_error().has_value(), c.error);
  }
}

TEST_F(TillReportNotifierTest, OfOverlappingReloadsTheNewerStaysWhicheverAnswersLast) {
  for (bool newer_first : {true, false}) {
    SCOPED_TRACE(newer_first ? "the newer answers first" : "the older answers first");
    // An opener's report gives this pass a state of its own with no load yet, so the two reloads
    // take generations 1 and 2.
    TillReportNotifier& m = sheet(QVariant::fromValue(report_of(1)));
    scripted.late(fn::till_drawer_report);
    m.reload();
    m.reload();
    const QList<int> pending = scripted.pending();
    ASSERT_EQ(pending.size(), 2);
    // Newer first, 22 is stored and 11 is then dropped as generation 1; older first, 11 is dropped
    // on arrival and 22 follows.
    if (newer_first) {
      scripted.release(pending[1], ok(report_of(22)));
      scripted.release(pending[0], ok(report_of(11)));
    } else {
      scripted.release(pending[0], ok(report_of(11)));
      scripted.release(pending[1], ok(report_of(22)));
    }
    scripted.late(fn::till_drawer_report, false);
    settle();
    EXPECT_EQ(m.state()->report()->report.expected_cash_minor, 22);
  }
}

TEST_F(TillReportNotifierTest, TheReportPrintsItsOrdersExactlyWhenTheyAreShown) {
  TillReportNotifier& m = sheet({}, QStringLiteral("t9"));
  // Shown but not loaded yet: they load first.
  scripted.late(fn::list_order_rows_for_till);
  m.toggleExpanded();
  // Unfolding has a read pending and the print starts a second one. The print state is already set
  // while both wait, and no render has been asked for.
  m.printReport();
  EXPECT_EQ(m.print(), QStringLiteral("printing"));
  EXPECT_EQ(scripted.calls_of(fn::render_till_drawer_report), 0);
  // With both released, the print's own read, the newer one, supplies the orders, and the first is
  // dropped as superseded.
  for (int call : scripted.pending()) scripted.release(call);
  scripted.late(fn::list_order_rows_for_till, false);
  settle();
  EXPECT_EQ(m.print(), QStringLiteral("printed"));
  ASSERT_EQ(orders_printed().size(), 1);
  EXPECT_EQ(orders_printed()[0].toMap().value(QStringLiteral("summary")).toMap().value(QStringLiteral("id")), QStringLiteral("p1"));
  EXPECT_EQ(printer->sent, std::vector<QByteArray>{QByteArray("REPORT")});

  // Hidden again: none, though they were loaded.
  m.toggleExpanded();
  // Folding leaves the loaded orders in the state; the empty list comes from expanded_ being false
  // when the print runs.
  m.printReport();
  settle();
  EXPECT_TRUE(orders_printed().isEmpty());
  EXPECT_EQ(printer->sent.size(), 2u);
}

TEST_F(TillReportNotifierTest, OrdersThatCannotBeLoadedEndThePrintFailedWithNothingSent) {
  scripted.fail(fn::list_order_rows_for_till, VeltoError::offline(QStringLiteral("down")));
  TillReportNotifier& m = sheet({}, QStringLiteral("t9"));
  m.toggleExpanded();
  settle();
  // The failed unfolding left no orders, so the print reads them again, fails again and stops
  // before the render.
  m.printReport();
  settle();
  EXPECT_EQ(m.print(), QStringLiteral("failed"));
  EXPECT_EQ(scripted.calls_of(fn::render_till_drawer_report), 0);
  EXPECT_TRUE(printer->sent.empty());
}

TEST_F(TillReportNotifierTest, APrintThatNeverEndsFailsAtFifteenSecondsAndTheNextOneWorks) {
  for (bool report : {true, false}) {
    SCOPED_TRACE(report ? "the report" : "an order");
    // The second pass joins the first one's state, still held by its sheet. The print there ended
    // as printed, which does not block a new one; only printing does.
    TillReportNotifier& m = sheet();
    printer->manual = true;
    const auto print = [&] { report ? m.printReport() : m.printOrder(QStringLiteral("o1")); };
    print();
    settle();
    EXPECT_EQ(m.print(), QStringLiteral("printing"));
    // A second print while one runs does nothing.
    const auto sent = printer->sent.size();
    print();
    settle();
    EXPECT_EQ(printer->sent.size(), sent);
    // One millisecond short of 15000 the job is still running; the next advance reaches the limit.
    timers.advance(std::chrono::milliseconds(14999));
    settle();
    EXPECT_EQ(m.print(), QStringLiteral("printing"));
    timers.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_EQ(m.print(), QStringLiteral("failed"));
    // The stuck write answering late changes nothing.
    printer->waiting.front()->addResult(true);
    printer->waiting.front()->finish();
    printer->waiting.clear();
    settle();
    EXPECT_EQ(m.print(), QStringLiteral("failed"));
    printer->manual = false;
    // A print that ran into the limit ends as failed, not printing, so the check in print_report
    // and print_order lets this one through.
    print();
    settle();
    EXPECT_EQ(m.print(), QStringLiteral("printed"));
  }
  EXPECT_EQ(scripted.last(fn::render_order_receipt).arg(QStringLiteral("order_id")), QStringLiteral("o1"));
}

TEST_F(TillReportNotifierTest, PrintedIsToldOnlyToASheetStillShownAndOnlyAfterPrinted) {
  TillReportNotifier& kept = sheet({}, QStringLiteral("t9"));
  QSignalSpy told(&kept, &TillReportNotifier::printed);
  printer->manual = true;
  kept.printReport();
  settle();
  EXPECT_EQ(told.size(), 0);
  printer->waiting.front()->addResult(true);
  printer->waiting.front()->finish();
  printer->waiting.clear();
  settle();
  EXPECT_EQ(told.size(), 1);

  // An order's reprint is not the report's print.
  printer->manual = false;
  // print_order passes no callback, so the count stays at one.
  kept.printOrder(QStringLiteral("p1"));
  settle();
  EXPECT_EQ(told.size(), 1);

  // The sheet put away before the printer answers: nobody is told, nothing breaks.
  TillReportNotifier& gone = sheet({}, QStringLiteral("t8"));
  printer->manual = true;
  gone.printReport();
  settle();
  // Drops the only hold on the t8 state while its job is still open. The reference gone must not
  // be used after this, and the late answer meets a weak pointer to a sheet that no longer exists.
  sheets.pop_back();
  printer->waiting.front()->addResult(true);
  printer->waiting.front()->finish();
  settle();
  EXPECT_EQ(told.size(), 1);
}

}  // namespace till_report_model_test
}  // namespace velto::ui::till
