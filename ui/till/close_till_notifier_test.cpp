// Closing a till on the scripted fake core: what close_till is sent, what blocks it and in which
// order, the blind count's loads, one close at a time, a page left mid-close and overlapping loads;
// the held-orders step and the cash spot's access, figures and failures.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/toasts.h"
#include "frame/providers.h"
#include "scripted_core.h"
#include "till/cash_spot_flow.h"
#include "till/close_till_notifier.h"
#include "till/till_test_support.h"

namespace velto::ui::till {
namespace close_till_model_test {

using core_bridge::CloseTillMethodView;
using core_bridge::CloseTillPreviewView;
using core_bridge::TillReportView;
using core_bridge::TillView;
using core_bridge::UiText;
using core_bridge::VeltoError;
using testing::FakeShell;
using ::velto::ui::testing::failure;
using ::velto::ui::testing::ok;

namespace fn = core_bridge::fn;

// Every method gets the same figures, 1000 expected over 2 orders, so the tests tell methods apart
// by id alone.
CloseTillMethodView method(const char* id, bool cash = false) {
  CloseTillMethodView m;
  m.payment_method_id = QString::fromLatin1(id);
  m.label = QString::fromLatin1(id).toUpper();
  m.is_cash = cash;
  m.expected_minor = 1000;
  m.count = 2;
  return m;
}

CloseTillPreviewView preview_of(QList<CloseTillMethodView> methods) {
  CloseTillPreviewView p;
  p.methods = std::move(methods);
  return p;
}

UiText key(const char* k) { return UiText::of_key(QString::fromLatin1(k)); }

// Fixture with a scripted core whose default answers let a close succeed: an open till "t1", 5000
// expected in cash and four methods, one of them cash. Tests override single answers, then call
// make() for a model whose first load has run. Script an answer that load depends on before
// make(), not after.
class CloseTillNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The core and the bridge are shared by the whole process, so what an earlier test left is
    // cleared before a new core starts.
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    TillView own;
    own.id = QStringLiteral("t1");
    own.is_open = true;
    scripted.answer(fn::own_open_till, std::optional<TillView>(own));
    scripted.answer(fn::refresh_till, std::optional<TillView>{});
    shell = std::make_unique<FakeShell>(core);
    // Has the shell read its own till now, so that close() finds the id "t1" there.
    shell->refresh();
    scripted.answer(fn::till_figures_visible, true);
    TillReportView report;
    // The figure the counts are measured against: 5000 matches, 4999 is short and 5001 is over.
    report.expected_cash_minor = 5000;
    scripted.answer(fn::till_drawer_report, ::velto::ui::testing::drawer_report(report));
    // This order is what the reconciliation has to follow. Leaving out cash, three methods remain
    // to be checked.
    scripted.answer(fn::close_till_preview,
                    preview_of({method("cash", true), method("card"), method("voucher"), method("bank")}));
    scripted.answer(fn::list_till_orders, QList<core_bridge::OrderSummaryView>{});
    // The 7 is the order count the model is expected to show.
    scripted.answer(fn::till_stats_checked, core_bridge::TillStatsView{0, 7});
    scripted.answer(fn::close_till, core_bridge::CloseTillOutcomeView{});
    shared.set_core(core);
  }
  void TearDown() override {
    // The model goes first, while the core it holds a handle to is still running.
    model.reset();
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // A load is deferred and then chained from report to preview, orders and stats, each started by
  // the answer before it. Several rounds of events give the chain room to finish.
  static void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // Replaces the model of an earlier call and destroys it, so a reference returned before is
  // dangling afterwards. The shared state and its tick counters carry over.
  CloseTillNotifier& make() {
    model = std::make_unique<CloseTillNotifier>(core, &shared, shell.get());
    settle();
    return *model;
  }
  // For closes that are answered within settle(). The callback refers to a local variable, so a
  // test that holds the answer back calls model->close() itself. No answer at all reads as false.
  bool close(const QString& note) {
    std::optional<bool> answer;
    model->close(note, [&](bool closed) { answer = closed; });
    settle();
    return answer.value_or(false);
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::SharedState shared;
  std::unique_ptr<FakeShell> shell;
  std::unique_ptr<CloseTillNotifier> model;
};

// Runs the same close twice with different cash notes. The count equals the expected 5000, so even
// the blank note is accepted.
TEST_F(CloseTillNotifierTest, CloseTillIsSentTheCountTheTrimmedNoteAndTheTouchedMethodsInPreviewOrder) {
  struct Case {
    const char* name;
    const char* note;
    QVariant sent_note;  // null: none
  } cases[] = {
      {"a note with spaces", "  one coin fell  ", QStringLiteral("one coin fell")},
      {"a blank note", "   ", QVariant()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CloseTillNotifier& m = make();
    m.set_counted(5000);
    // Set in another order than the preview's; "bank" left untouched.
    m.set_declared(QStringLiteral("voucher"), 700);
    m.setMethodNote(QStringLiteral("voucher"), QStringLiteral("  torn one  "));
    m.count_method(QStringLiteral("card"), 900);
    // A note on a "counted" method is stored but must not reach the core, which the null check on
    // the card's note below shows.
    m.setMethodNote(QStringLiteral("card"), QStringLiteral("not sent"));
    ASSERT_TRUE(close(QString::fromUtf8(c.note)));
    const auto call = scripted.last(fn::close_till);
    EXPECT_EQ(call.arg(QStringLiteral("counted_minor")).toLongLong(), 5000);
    // A blank note has to arrive as none, not as an empty text, so nullness is compared before the
    // value.
    EXPECT_EQ(call.arg(QStringLiteral("cash_note")).isNull(), c.sent_note.isNull());
    if (!c.sent_note.isNull()) { EXPECT_EQ(call.arg(QStringLiteral("cash_note")), c.sent_note); }
    EXPECT_TRUE(call.arg(QStringLiteral("allow_held_open")).toBool());
    const QVariantList lines = call.arg(QStringLiteral("reconciliation")).toList();
    // Of the four methods, cash is not reconciled and bank was not touched, which leaves card and
    // voucher.
    ASSERT_EQ(lines.size(), 2);
    const QVariantMap card = lines[0].toMap(), voucher = lines[1].toMap();
    EXPECT_EQ(card.value(QStringLiteral("payment_method_id")), QStringLiteral("card"));
    EXPECT_EQ(card.value(QStringLiteral("status")), QStringLiteral("counted"));
    EXPECT_EQ(card.value(QStringLiteral("amount_minor")).toLongLong(), 900);
    EXPECT_TRUE(card.value(QStringLiteral("note")).isNull());
    EXPECT_EQ(voucher.value(QStringLiteral("status")), QStringLiteral("disagreed"));
    EXPECT_EQ(voucher.value(QStringLiteral("amount_minor")).toLongLong(), 700);
    EXPECT_EQ(voucher.value(QStringLiteral("note")), QStringLiteral("torn one"));
    EXPECT_EQ(m.closed_till_id(), QStringLiteral("t1"));
    EXPECT_FALSE(m.busy());
  }
  // One tick for each of the two successful closes; the counter belongs to the shared state, which
  // outlives both models.
  EXPECT_EQ(shared.ticks()->carts_cleared()->value(), 2);
}

// Takes the card from disagreed to checked, and gives bank a count with no amount, to see which
// fields each status keeps and which it sends.
TEST_F(CloseTillNotifierTest, EachStatusIsSentWithItsOwnFields) {
  // "checked" after "disagreed": the amount goes, the note stays but is not sent.
  CloseTillNotifier& m = make();
  m.set_counted(5000);
  m.set_declared(QStringLiteral("card"), 800);
  m.setMethodNote(QStringLiteral("card"), QStringLiteral("kept"));
  m.markChecked(QStringLiteral("card"));
  EXPECT_EQ(m.check_for(QStringLiteral("card")).note, QStringLiteral("kept"));
  EXPECT_FALSE(m.check_for(QStringLiteral("card")).amount_minor);
  // Counted without an amount is allowed: the line is still sent, with a null amount. Only a
  // disagreed method is blocked for lacking one.
  m.count_method(QStringLiteral("bank"), std::nullopt);
  ASSERT_TRUE(close(QString()));
  const QVariantList lines = scripted.last(fn::close_till).arg(QStringLiteral("reconciliation")).toList();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].toMap().value(QStringLiteral("status")), QStringLiteral("checked"));
  EXPECT_TRUE(lines[0].toMap().value(QStringLiteral("amount_minor")).isNull());
  EXPECT_TRUE(lines[0].toMap().value(QStringLiteral("note")).isNull());
  EXPECT_EQ(lines[1].toMap().value(QStringLiteral("status")), QStringLiteral("counted"));
  EXPECT_TRUE(lines[1].toMap().value(QStringLiteral("amount_minor")).isNull());
}

// Table of blocked and accepted closes. Several rows break more than one rule on purpose, so that
// the reported key proves which rule is tested first.
TEST_F(CloseTillNotifierTest, WhatBlocksACloseComesInItsOrderAndNothingIsSent) {
  struct Case {
    const char* name;
    bool blind;
    std::optional<qint64> counted;
    const char* note;
    std::optional<qint64> declared;  // the card "disagreed" with this amount, when set
    // Decides whether the card is touched at all: nullptr leaves it alone, while "" makes it
    // disagreed with a blank note. In the 4999 row the card is therefore wrong too, with neither
    // amount nor note, and the cash reason still comes first.
    const char* card_note;
    std::optional<UiText> why;
  } cases[] = {
      {"no count, all else wrong too", false, std::nullopt, "", 1, "", key("till.count_required")},
      {"one minor unit short, a blank note", false, 4999, "  ", std::nullopt, "", key("till.closing_reason_required")},
      {"one over, a reason: then the method", false, 5001, "x", 1, "   ", key("till.reconcile_note_required")},
      {"the count matches, disagreed without an amount", false, 5000, "", std::nullopt, "why",
       key("till.reconcile_note_required")},
      {"blind: any count needs no reason", true, 1, "", std::nullopt, nullptr, std::nullopt},
      {"a matching count, nothing disputed", false, 5000, "", std::nullopt, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Scripted before make(), because blindness is read at the start of the load.
    scripted.answer(fn::till_figures_visible, !c.blind);
    CloseTillNotifier& m = make();
    EXPECT_FALSE(m.attempted());
    m.set_counted(c.counted);
    // A checked method needs neither amount nor note, so it must not block any of the rows.
    m.markChecked(QStringLiteral("voucher"));
    if (c.card_note) {
      m.set_declared(QStringLiteral("card"), c.declared);
      m.setMethodNote(QStringLiteral("card"), QString::fromUtf8(c.card_note));
    }
    // The call counter runs on across the rows, so the difference is what counts: 0 when blocked,
    // 1 when sent.
    const auto before = scripted.calls_of(fn::close_till);
    EXPECT_EQ(close(QString::fromUtf8(c.note)), !c.why.has_value());
    EXPECT_EQ(scripted.calls_of(fn::close_till) - before, c.why ? 0 : 1);
    EXPECT_EQ(m.error(), c.why);
    // An accepted close counts as an attempt as well as a refused one.
    EXPECT_TRUE(m.attempted());
    if (c.why == key("till.reconcile_note_required")) {
      EXPECT_TRUE(m.checkFor(QStringLiteral("card")).value(QStringLiteral("marked")).toBool());
    }
  }
}

// Counts the calls of a blind load, then loads again with the figures visible to show what is
// added.
TEST_F(CloseTillNotifierTest, ABlindCountLoadsOnlyThePreview) {
  scripted.answer(fn::till_figures_visible, false);
  CloseTillNotifier& m = make();
  EXPECT_TRUE(m.blind());
  EXPECT_EQ(scripted.calls_of(fn::till_drawer_report), 0);
  EXPECT_EQ(scripted.calls_of(fn::list_till_orders), 0);
  EXPECT_EQ(scripted.calls_of(fn::till_stats_checked), 0);
  EXPECT_EQ(scripted.calls_of(fn::close_till_preview), 1);
  // The method checks do not depend on seeing the figures, so card, voucher and bank are there in
  // a blind count too.
  EXPECT_EQ(m.methods_to_check().size(), 3);
  EXPECT_FALSE(m.order_count());
  // No report is needed: a count is enough to close.
  m.set_counted(10);
  EXPECT_TRUE(m.can_close());

  // Figures shown: the report and the non-voided orders come too.
  scripted.answer(fn::till_figures_visible, true);
  CloseTillNotifier& shown = make();
  // The report is loaded, yet no count was entered on this new model, so closing stays off.
  EXPECT_FALSE(shown.can_close());
  EXPECT_TRUE(shown.has_report());
  EXPECT_EQ(shown.order_count(), 7);
}

// The first load succeeds, and the failures are scripted after it, so there is something to keep.
// One reload() meets both, because the preview is read even when the report failed.
TEST_F(CloseTillNotifierTest, AFailedReportKeepsTheLastOneAndAFailedPreviewIsQuiet) {
  CloseTillNotifier& m = make();
  ASSERT_TRUE(m.has_report());
  const VeltoError offline = VeltoError::offline(QStringLiteral("down"));
  scripted.fail(fn::till_drawer_report, offline);
  scripted.fail(fn::close_till_preview, offline);
  m.reload();
  settle();
  EXPECT_TRUE(m.has_report());
  EXPECT_EQ(m.load_error(), UiText::of_error(offline));
  EXPECT_EQ(m.methods_to_check().size(), 3);  // the last preview stays
}

// Holds back the first answer so that the second close meets a busy model.
TEST_F(CloseTillNotifierTest, ASecondCloseWhileOneRunsSendsNothing) {
  CloseTillNotifier& m = make();
  m.set_counted(5000);
  scripted.late(fn::close_till);
  std::vector<bool> answers;
  m.close(QString(), [&](bool closed) { answers.push_back(closed); });
  m.close(QString(), [&](bool closed) { answers.push_back(closed); });
  settle();
  EXPECT_EQ(scripted.calls_of(fn::close_till), 1);
  EXPECT_TRUE(m.busy());
  EXPECT_FALSE(m.can_close());
  // Just the second close has been answered, with false and within the call; the first still waits
  // for the core.
  ASSERT_EQ(answers, std::vector<bool>{false});
  for (int call : scripted.pending()) scripted.release(call);
  settle();
  // The order shows that the refusal did not use up the first close's answer, which arrives with
  // true after the release.
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  EXPECT_FALSE(m.busy());
}

// Covers two ways a close can fail, then a model destroyed between sending and answer.
TEST_F(CloseTillNotifierTest, AFailedCloseSaysWhyAndAPageLeftMidCloseWritesNothing) {
  const VeltoError refused = VeltoError::validation(QStringLiteral("till"), QStringLiteral("not yours"));
  struct Case {
    const char* name;
    QByteArray reply;
    UiText error;
  } cases[] = {
      {"the core refuses", failure(refused), UiText::of_error(refused)},
      {"a bridge fault", QByteArray(), key("err.generic")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the raw reply bytes; an empty reply stands for a bridge fault and must come out as the
    // generic error text.
    scripted.reply_to(fn::close_till, c.reply);
    CloseTillNotifier& m = make();
    m.set_counted(5000);
    EXPECT_FALSE(close(QString()));
    EXPECT_EQ(m.error(), c.error);
    EXPECT_FALSE(m.busy());
    // The shell still has its till "t1", so an empty id proves that a failed close does not record
    // it.
    EXPECT_TRUE(m.closed_till_id().isEmpty());
  }

  scripted.answer(fn::close_till, core_bridge::CloseTillOutcomeView{});
  make().set_counted(5000);
  scripted.late(fn::close_till);
  bool answered = false;
  model->close(QString(), [&](bool) { answered = true; });
  settle();
  // The model has to go after the call was sent and before its answer is released; otherwise the
  // guarded pointer in the callback would not be put to the test.
  model.reset();
  for (int call : scripted.pending()) scripted.release(call);
  settle();
  EXPECT_FALSE(answered);
  // The till closed in the core all the same: the carts are cleared.
  EXPECT_EQ(shared.ticks()->carts_cleared()->value(), 1);
}

// The load from make() is number 1, reload() starts 2 and the tick starts 3. The answer to 2 must
// be dropped in both orders, even when it comes first, since 3 has already begun.
TEST_F(CloseTillNotifierTest, OfOverlappingLoadsTheNewerOneStaysWhicheverAnswersLast) {
  TillReportView older, newer;
  older.expected_cash_minor = 1111;
  newer.expected_cash_minor = 2222;
  for (bool newer_first : {true, false}) {
    SCOPED_TRACE(newer_first ? "the newer answers first" : "the older answers first");
    CloseTillNotifier& m = make();
    // Held back only after make(), so that the first load has finished and just the two
    // overlapping ones are pending.
    scripted.late(fn::till_drawer_report);
    m.reload();
    shared.ticks()->drawer()->bump();  // a tick starts the newer load
    settle();
    const QList<int> pending = scripted.pending();
    // Pending calls are taken in the order they were made: index 0 is the older load, index 1 the
    // newer.
    ASSERT_EQ(pending.size(), 2);
    if (newer_first) {
      scripted.release(pending[1], ok(::velto::ui::testing::drawer_report(newer)));
      scripted.release(pending[0], ok(::velto::ui::testing::drawer_report(older)));
    } else {
      scripted.release(pending[0], ok(::velto::ui::testing::drawer_report(older)));
      scripted.release(pending[1], ok(::velto::ui::testing::drawer_report(newer)));
    }
    // Switched off again so that make() in the second round gets its report at once.
    scripted.late(fn::till_drawer_report, false);
    settle();
    ASSERT_TRUE(m.report());
    EXPECT_EQ(m.report()->expected_cash_minor, 2222);
  }
}

// Checks what makes the page ask: the first row has an entry in the list but a count of 0, and
// must not ask.
TEST_F(CloseTillNotifierTest, HeldOrdersAreAskedAboutOnlyWhenThereAreAny) {
  core_bridge::ClosePreflightView none;
  none.held = {core_bridge::HeldLeftOpenView{}};  // a list, but a count of 0
  core_bridge::ClosePreflightView two;
  two.count = 2;
  two.total_minor = 1500;
  struct Case {
    const char* name;
    QByteArray reply;
    bool asks;
  } cases[] = {
      {"a count of 0", ok(none), false},
      {"a failing preflight", QByteArray(), false},
      {"two held orders", ok(two), true},
  };
  CloseTillNotifier& m = make();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.reply_to(fn::close_preflight, c.reply);
    // Read synchronously from the core, so the new reply takes effect with no settle() in between.
    const QVariant held = m.heldOrders();
    EXPECT_EQ(held.isValid(), c.asks);
    if (c.asks) { EXPECT_EQ(held.value<core_bridge::ClosePreflightView>().total_minor, 1500); }
  }
}

// Adds a CashSpotFlow to the closing fixture, on the same core and shared state. access() scripts
// the decision that says whether a manager's PIN is needed, so a test calls it before starting a
// flow.
class CashSpotFlowTest : public CloseTillNotifierTest {
 protected:
  void SetUp() override {
    CloseTillNotifierTest::SetUp();
    flow = std::make_unique<CashSpotFlow>(core, &shared);
    core_bridge::CashSpotView spot;
    spot.id = QStringLiteral("look-1");
    scripted.answer(fn::cash_spot_view, spot);
    // Two methods, unlike the four of the page's own preview, so a test can tell the unlocked
    // figures from those.
    scripted.answer(fn::close_figures, preview_of({method("cash", true), method("card")}));
    scripted.answer(fn::approve_cash_spot, core_bridge::ApprovalView{QStringLiteral("ap-1")});
  }
  void TearDown() override {
    // The flow is dropped before the base class stops the core it uses.
    flow.reset();
    CloseTillNotifierTest::TearDown();
  }
  void access(const char* decision) {
    core_bridge::ActDecisionView d;
    d.decision = QString::fromLatin1(decision);
    scripted.answer(fn::cash_spot_access, d);
  }
  std::unique_ptr<CashSpotFlow> flow;
};

// "deny" is expected to behave like "needs_approval": a manager's PIN can still open the cash
// spot.
TEST_F(CashSpotFlowTest, AllowedOpensAtOnceAndEveryOtherDecisionAsksForAPin) {
  struct Case {
    const char* decision;
    bool pin;
  } cases[] = {{"allow", false}, {"needs_approval", true}, {"deny", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decision);
    access(c.decision);
    // A new spy for each row, so its count starts at zero and pins[0] is this row's prompt.
    QSignalSpy pins(flow.get(), &CashSpotFlow::pinNeeded);
    std::optional<core_bridge::CashSpotView> opened;
    const auto before = scripted.calls_of(fn::cash_spot_view);
    flow->open_cash_spot([&](auto spot) { opened = spot; });
    settle();
    ASSERT_EQ(pins.size(), c.pin ? 1 : 0);
    if (c.pin) {
      // While the PIN is awaited the cash spot must not have been read. The counter runs on across
      // rows, hence the comparison with its earlier value.
      EXPECT_EQ(scripted.calls_of(fn::cash_spot_view), before);
      pins[0][0].value<history::ManagerPrompt*>()->submit(QStringLiteral("1234"));
      settle();
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->id, QStringLiteral("look-1"));
    const QVariant approval = scripted.last(fn::cash_spot_view).arg(QStringLiteral("approval"));
    // The approval goes along exactly when a PIN was given; an allowed look is sent without one.
    EXPECT_EQ(approval.isNull(), !c.pin);
  }
}

// Waiting for a manager's PIN the flow is not busy (the close-till page's test shows its button
// unchanged), and a second flow does not start; once the PIN is given the act is busy until the
// core answers.
TEST_F(CashSpotFlowTest, NothingIsBusyWhileAManagersPinIsAwaitedAndNoSecondFlowStarts) {
  access("needs_approval");
  QSignalSpy pins(flow.get(), &CashSpotFlow::pinNeeded);
  std::optional<CloseTillPreviewView> figures;
  flow->unlock_close_figures([&](auto f) { figures = f; });
  // No settle() before this: the prompt is expected within the call itself.
  ASSERT_EQ(pins.size(), 1);
  EXPECT_FALSE(flow->busy());
  bool second_answered = false;
  flow->open_cash_spot([&](auto spot) {
    second_answered = true;
    EXPECT_FALSE(spot);
  });
  EXPECT_TRUE(second_answered) << "answered at once, with nothing";
  EXPECT_EQ(pins.size(), 1) << "no second PIN asked";
  // Held back before the PIN is submitted, or the answer could arrive before busy() is looked at.
  scripted.late(fn::close_figures);
  pins[0][0].value<history::ManagerPrompt*>()->submit(QStringLiteral("1234"));
  settle();
  // Waits up to 5 seconds for the read to reach the core, as checking the PIN comes first and
  // settle() may not cover it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !scripted.pending().isEmpty(); }, 5000));
  EXPECT_TRUE(flow->busy()) << "the figures are being read";
  for (const int call : scripted.pending()) scripted.release(call);
  settle();
  EXPECT_FALSE(flow->busy());
  ASSERT_TRUE(figures);
  // The second flow was turned away for good, not put off until the first one ended.
  EXPECT_EQ(scripted.calls_of(fn::cash_spot_view), 0);
}

// Dismissing must still answer the caller, with nothing, or a page waiting for the callback would
// hang.
TEST_F(CashSpotFlowTest, ADismissedPinOpensNothingAndTheUnlockedFiguresComeBack) {
  access("needs_approval");
  QSignalSpy pins(flow.get(), &CashSpotFlow::pinNeeded);
  bool answered = false;
  std::optional<core_bridge::CashSpotView> opened;
  flow->open_cash_spot([&](auto spot) {
    answered = true;
    opened = spot;
  });
  ASSERT_EQ(pins.size(), 1);
  pins[0][0].value<history::ManagerPrompt*>()->dismiss();
  settle();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(opened);
  EXPECT_FALSE(flow->busy());
  EXPECT_EQ(scripted.calls_of(fn::cash_spot_view), 0);

  // The same flow object is used again, which shows that a dismissed prompt does not leave it
  // blocked.
  access("allow");
  std::optional<CloseTillPreviewView> figures;
  flow->unlock_close_figures([&](auto f) { figures = f; });
  settle();
  ASSERT_TRUE(figures);
  EXPECT_EQ(figures->methods.size(), 2);
}

// Tries both entry points against a refusal and a fault. The caller gets an empty answer in all
// four runs; the toast is what differs.
TEST_F(CashSpotFlowTest, ARefusalEndsQuietlyAndAnyOtherFailureSaysSoInADangerToast) {
  access("allow");
  struct Case {
    const char* name;
    QByteArray reply;
    int toasts;
  } cases[] = {
      {"the core refuses", failure(VeltoError::forbidden(QStringLiteral("till.cash_spot_check"), QStringLiteral("no"))), 0},
      {"a bridge fault", QByteArray(), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int function : {fn::cash_spot_view, fn::close_figures}) {
      scripted.reply_to(function, c.reply);
      QSignalSpy toasts(AppToastNotifier::instance(), &AppToastNotifier::currentChanged);
      // got starts as true, so the test fails unless the callback really delivers an empty result.
      bool answered = false, got = true;
      if (function == fn::cash_spot_view) {
        flow->open_cash_spot([&](auto spot) { answered = true, got = spot.has_value(); });
      } else {
        flow->unlock_close_figures([&](auto f) { answered = true, got = f.has_value(); });
      }
      settle();
      EXPECT_TRUE(answered);
      EXPECT_FALSE(got);
      EXPECT_FALSE(flow->busy());
      // Reduced to 0 or 1, because one toast may signal more than one change.
      EXPECT_EQ(toasts.size() > 0 ? 1 : 0, c.toasts);
      if (c.toasts) {
        ASSERT_TRUE(AppToastNotifier::instance()->current());
        EXPECT_EQ(AppToastNotifier::instance()->current()->tone, QStringLiteral("danger"));
      }
      // The toast notifier is a single instance shared by all runs, so a toast left up would carry
      // over into the next one.
      if (const auto& shown = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(shown->id);
    }
  }
}

}  // namespace close_till_model_test
}  // namespace velto::ui::till
