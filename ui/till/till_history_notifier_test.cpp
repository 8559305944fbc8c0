// Past tills on the scripted fake core: the own open till at the head only when the list lacks it,
// one report fetch at a time and its two refusals, the length of a till, and a reprint under the
// 15 s limit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPromise>
#include <QRegularExpression>

#include <map>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/providers.h"
#include "frame/timer_source.h"
#include "scripted_core.h"
#include "till/till_history_notifier.h"
#include "till/till_test_support.h"

namespace velto::ui::till {
namespace till_history_model_test {

using core_bridge::TillSummaryView;
using core_bridge::TillView;
using core_bridge::VeltoError;
using testing::FakeShell;
using ::velto::ui::testing::failure;
using ::velto::ui::testing::ok;

namespace fn = core_bridge::fn;

// A till open from 08:00 to 16:00 with 5000 declared. `difference` goes in as given: -1 makes it
// short by one minor unit, nullopt leaves it with no difference at all. Cases that need an open or
// force-closed till change the copy they get.
TillSummaryView closed(const char* id, std::optional<qint64> difference) {
  TillSummaryView t;
  t.id = QString::fromLatin1(id);
  t.teller_name = QStringLiteral("Sara");
  t.opened_at = QStringLiteral("2026-03-01T08:00:00Z");
  t.closed_at = QStringLiteral("2026-03-01T16:00:00Z");
  t.status = QStringLiteral("closed");
  t.closing_cash_declared_minor = 5000;
  t.cash_discrepancy_minor = difference;
  return t;
}

// A printer whose sends stay unanswered while `stuck` is true, so that nothing but the time limit
// can end a print.
class StuckPrinter final : public checkout::ReceiptPrinter {
 public:
  class Link final : public checkout::PrinterLink {
   public:
    // The link keeps a bare pointer, so the printer has to outlive the links it opened.
    explicit Link(StuckPrinter* p) : p_(p) {}
    QFuture<bool> send(const QByteArray&) override {
      auto promise = std::make_shared<QPromise<bool>>();
      promise->start();
      if (p_->stuck) {
        // A QPromise destroyed before it finishes cancels its future. Holding it here keeps the
        // send truly pending instead of ending it early.
        p_->held.push_back(promise);
      } else {
        // The result is in and the future finished before it is handed out. The promise may then
        // go, since the future shares its state.
        promise->addResult(true);
        promise->finish();
      }
      return promise->future();
    }

   private:
    StuckPrinter* p_;
  };
  // A new link for each opening. `stuck` is looked at on sending, so changing it also affects
  // links already open.
  std::shared_ptr<checkout::PrinterLink> open() override { return std::make_shared<Link>(this); }
  bool stuck = true;
  std::vector<std::shared_ptr<QPromise<bool>>> held;
};

// The model is declared last, so it would also be destroyed first, before the shell, shared state
// and core handle it was built from.
class TillHistoryNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The core and the bridge belong to the whole process, so what an earlier test left is cleared
    // before this test starts its own core.
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    // A fatal failure here skips the test's body, so no case runs on a core that did not start.
    ASSERT_TRUE(core.valid());
    TillView own;
    own.id = QStringLiteral("own");
    own.is_open = true;
    own.teller_name = QStringLiteral("Mona");
    own.opened_at = QStringLiteral("2026-03-01T09:00:00Z");
    // Scripted before the shell refreshes, because the notifier takes the own open till from the
    // shell and not from the list.
    scripted.answer(fn::own_open_till, std::optional<TillView>(own));
    shell = std::make_unique<FakeShell>(core);
    shell->refresh();
    // This default list lacks the own till, so a model made from it shows three rows: own, a, b.
    scripted.answer(fn::list_tills, QList<TillSummaryView>{closed("a", -1), closed("b", std::nullopt)});
    scripted.answer(fn::till_drawer_report_for, core_bridge::TillDrawerReport{});
    scripted.answer(fn::device_config, core_bridge::DeviceConfigView{});
    scripted.answer(fn::render_order_receipt, QByteArray("RECEIPT"));
    shared.set_core(core);
  }
  void TearDown() override {
    // The model goes while its core is still running.
    model.reset();
    // The toast notifier is shared by the whole process, so a toast left showing would fail a
    // later test that expects none.
    if (const auto& t = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(t->id);
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Handling one event may queue the next step, such as an answer that starts another read, hence
  // the many rounds. None of them waits on real time.
  static void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // The first read is put off until the page is built, so settling here hands the test a model
  // that has already read its list.
  TillHistoryNotifier& make() {
    model = std::make_unique<TillHistoryNotifier>(core, &shared, shell.get());
    settle();
    return *model;
  }
  static std::optional<ToastData> toast() { return AppToastNotifier::instance()->current(); }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::SharedState shared;
  std::unique_ptr<FakeShell> shell;
  std::unique_ptr<TillHistoryNotifier> model;
};

TEST_F(TillHistoryNotifierTest, TheOwnOpenTillComesFirstOnlyWhenTheListLacksIt) {
  TillHistoryNotifier& m = make();
  QVariantList rows = m.rows();
  ASSERT_EQ(rows.size(), 3);
  const QVariantMap head = rows[0].toMap();
  EXPECT_EQ(head.value(QStringLiteral("id")), QStringLiteral("own"));
  EXPECT_TRUE(head.value(QStringLiteral("own")).toBool());
  EXPECT_EQ(head.value(QStringLiteral("status")).toMap().value(QStringLiteral("tone")), QStringLiteral("accent"));
  EXPECT_EQ(head.value(QStringLiteral("declared")), QStringLiteral("\u2014"));
  EXPECT_EQ(head.value(QStringLiteral("difference")), QStringLiteral("\u2014"));
  // A short till takes the danger tone; one without a difference is closed and neutral.
  EXPECT_EQ(rows[1].toMap().value(QStringLiteral("tone")), QStringLiteral("danger"));
  EXPECT_EQ(rows[2].toMap().value(QStringLiteral("status")).toMap().value(QStringLiteral("tone")), QStringLiteral("neutral"));
  // The pill's word is the model's own core's, whatever the process's shared texts answer (those
  // of another core a test or screen left behind).
  scripted.answer(fn::tr, QStringLiteral("this core's word"));
  Texts::instance()->set_provider([](const QString&) { return QStringLiteral("another core's word"); });
  const QString label = m.rows()[1].toMap().value(QStringLiteral("status")).toMap().value(QStringLiteral("label")).toString();
  // Taken away before the check, since the provider would otherwise stay for whatever runs next in
  // this process.
  Texts::instance()->set_provider({});
  EXPECT_EQ(label.toStdString(), "this core's word");

  // An open till's length is the time since it opened; a till ended with no closing time (force
  // closed) shows no length, never one that keeps growing.
  scripted.answer(fn::format_elapsed_since, QStringLiteral("2h 05m"));
  TillSummaryView forced = closed("forced", std::nullopt);
  forced.status = QStringLiteral("force_closed");
  // Ended but with no closing time: there is no end to measure to, and the till is not open, so
  // "now" does not serve either.
  forced.closed_at.reset();
  TillSummaryView open_one = closed("open", std::nullopt);
  open_one.status = QStringLiteral("open");
  open_one.is_open = true;
  open_one.closed_at.reset();
  scripted.answer(fn::list_tills, QList<TillSummaryView>{forced, open_one});
  m.load();
  settle();
  std::map<QString, QString> lengths;
  for (const QVariant& row : m.rows()) {
    const QVariantMap r = row.toMap();
    // The length may carry the direction isolates U+2066 to U+2069. They are removed so that only
    // the visible characters are compared.
    lengths[r.value(QStringLiteral("id")).toString()] = r.value(QStringLiteral("length")).toString().remove(QRegularExpression(QStringLiteral("[\u2066-\u2069]")));
  }
  EXPECT_EQ(lengths[QStringLiteral("forced")].toStdString(), "\u2014");
  EXPECT_EQ(lengths[QStringLiteral("open")].toStdString(), "2h 05m");

  TillSummaryView listed = closed("own", std::nullopt);
  listed.is_open = true;
  listed.closed_at.reset();
  scripted.answer(fn::list_tills, QList<TillSummaryView>{closed("a", -1), listed});
  m.load();
  settle();
  rows = m.rows();
  // Two rows and not three: the own till is not added again, and it stays second, where the list
  // put it.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1].toMap().value(QStringLiteral("id")), QStringLiteral("own"));
}

// Given another shared state, the page reads that state's tills: the tills and a till's orders read
// through the state before, and its answer still to come, show nothing for the new one.
TEST_F(TillHistoryNotifierTest, TheTillsAreThoseOfTheStateLastGiven) {
  auto ids = [](const QList<TillSummaryView>& tills) {
    QStringList out;
    for (const auto& t : tills) out << t.id;
    return out;
  };
  scripted.answer(fn::list_order_rows_for_till, QList<core_bridge::OrderRowView>{core_bridge::OrderRowView{}});
  TillHistoryNotifier& m = make();
  m.loadTillOrders(QStringLiteral("a"));
  settle();
  ASSERT_EQ(ids(m.summaries()), (QStringList{"own", "a", "b"}));
  ASSERT_TRUE(m.ordersOf(QStringLiteral("a")).isValid());
  // From here list answers are held back until released, which leaves this load in flight while
  // the state changes.
  scripted.late(fn::list_tills);
  m.load();
  const QList<int> first_read = scripted.pending();
  ASSERT_EQ(first_read.size(), 1);

  // It has the same core as the first state, so only the change of state can make the old answer
  // stale. It also dies before the model, which holds it through a QPointer.
  frame::SharedState other;
  other.set_core(core);
  m.set_shared(&other);
  settle();
  // The own till remains because it comes from the shell, which did not change.
  EXPECT_EQ(ids(m.summaries()), QStringList{"own"});
  EXPECT_FALSE(m.ordersOf(QStringLiteral("a")).isValid());
  EXPECT_FALSE(m.loaded());
  const QList<int> reads = scripted.pending();
  // One is the old state's read, still unanswered, and the other is the new state's.
  ASSERT_EQ(reads.size(), 2) << "the new state is read";
  // The old answer arrives first, with tills a and b. Neither may show, nor may it mark the new
  // state as loaded.
  scripted.release(first_read[0], ok(QList<TillSummaryView>{closed("a", -1), closed("b", std::nullopt)}));
  settle();
  EXPECT_EQ(ids(m.summaries()), QStringList{"own"}) << "the answer asked of the state before";
  scripted.release(reads[1], ok(QList<TillSummaryView>{closed("c", 0)}));
  scripted.late(fn::list_tills, false);
  settle();
  EXPECT_EQ(ids(m.summaries()), (QStringList{"own", "c"}));
  EXPECT_TRUE(m.loaded());
}

TEST_F(TillHistoryNotifierTest, OneReportFetchAtATimeAndARefusalSaysWhyWithoutAReport) {
  TillHistoryNotifier& m = make();
  scripted.late(fn::till_drawer_report_for);
  std::vector<bool> got;
  m.fetch_report(QStringLiteral("a"), [&](auto r) { got.push_back(r.has_value()); });
  m.fetch_report(QStringLiteral("b"), [&](auto r) { got.push_back(r.has_value()); });
  EXPECT_EQ(m.report_loading_id(), QStringLiteral("a"));
  // The second fetch is refused at once, before any event is processed, so its "no report" comes
  // ahead of the first one's answer.
  EXPECT_EQ(got, std::vector<bool>{false});
  for (int call : scripted.pending()) scripted.release(call);
  scripted.late(fn::till_drawer_report_for, false);
  settle();
  EXPECT_EQ(got, (std::vector<bool>{false, true}));
  // One call shows that the refused fetch did not reach the core.
  EXPECT_EQ(scripted.calls_of(fn::till_drawer_report_for), 1);
  EXPECT_TRUE(m.report_loading_id().isEmpty());

  struct Case {
    const char* name;
    QByteArray reply;
    const char* glyph;
    const char* tone;
  } cases[] = {
      {"forbidden", failure(VeltoError::forbidden(QStringLiteral("till"), QStringLiteral("blind"))), "lock", "warning"},
      {"offline", failure(VeltoError::offline(QStringLiteral("down"))), "xmark.circle", "danger"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.reply_to(fn::till_drawer_report_for, c.reply);
    // Optional, so that a callback that did not run (nullopt) differs from one that ran without a
    // report (false).
    std::optional<bool> answer;
    m.fetch_report(QStringLiteral("a"), [&](auto r) { answer = r.has_value(); });
    settle();
    EXPECT_EQ(answer, false);
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->glyph, QString::fromLatin1(c.glyph));
    EXPECT_EQ(toast()->tone, QString::fromLatin1(c.tone));
  }
}

// In the second case 30.876543 s count as 30. In the third, 10:00 at +02:00 is 08:00 UTC, so 08:30
// UTC is 1800 s later.
TEST(TillHistoryLength, WholeSecondsBetweenTwoStampsOfAnyPrecision) {
  struct Case {
    const char* from;
    const char* to;
    std::optional<qint64> seconds;
  } cases[] = {
      {"2026-03-01T08:00:00Z", "2026-03-01T16:00:00Z", 8 * 3600},
      {"2026-03-01T08:00:00.123456Z", "2026-03-01T08:00:30.999999Z", 30},
      {"2026-03-01T10:00:00+02:00", "2026-03-01T08:30:00Z", 1800},
      {"not a time", "2026-03-01T08:00:00Z", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(seconds_between(QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.seconds);
  }
}

TEST_F(TillHistoryNotifierTest, AReprintThatNeverEndsFailsAtFifteenSeconds) {
  // Time moves here only through advance(), so the limit is reached without waiting for it.
  frame::ManualTimerSource timers;
  auto printer = std::make_shared<StuckPrinter>();
  TillPrinter printing(printer, &timers);
  TillHistoryNotifier& m = make();
  m.printOrder(QStringLiteral("o1"));
  ASSERT_TRUE(toast());
  EXPECT_EQ(toast()->tone, QStringLiteral("warning"));  // no printer handed to the page

  m.set_printing(&printing);
  // The first toast is put away, or the check for silence below would find it.
  AppToastNotifier::instance()->dismiss(toast()->id);
  m.printOrder(QStringLiteral("o1"));
  settle();
  // The send is still pending, and a print under way says nothing yet.
  EXPECT_FALSE(toast());
  // Exactly the limit: the print has to fail on reaching 15 s, not some time after it.
  timers.advance(std::chrono::milliseconds(15000));
  settle();
  ASSERT_TRUE(toast());
  EXPECT_EQ(toast()->tone, QStringLiteral("danger"));
  EXPECT_EQ(scripted.last(fn::render_order_receipt).arg(QStringLiteral("order_id")), QStringLiteral("o1"));

  // The same printer answers now, which shows that a print that ran out of time does not block the
  // next one.
  printer->stuck = false;
  m.printOrder(QStringLiteral("o2"));
  settle();
  ASSERT_TRUE(toast());
  EXPECT_EQ(toast()->tone, QStringLiteral("success"));
}

}  // namespace till_history_model_test
}  // namespace velto::ui::till
