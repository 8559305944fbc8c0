// One opening of a till on the scripted fake core: the suggestion and the reason rule, what
// open_till is sent, and what each answer leaves.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "frame/providers.h"
#include "scripted_core.h"
#include "till/open_till_notifier.h"
#include "till/till_test_support.h"

namespace velto::ui::till {
namespace open_till_model_test {

using core_bridge::OpenTillOutcome;
using core_bridge::TillElsewhereView;
using core_bridge::TillView;
using core_bridge::UiText;
using core_bridge::VeltoError;
using testing::FakeShell;
using ::velto::ui::testing::failure;
using ::velto::ui::testing::ok;

namespace fn = core_bridge::fn;

// The one till these tests use: id "t1", open, every other field left at its default. It stands
// both for the till open_till gives back and for one the device already holds.
TillView open_till_view() {
  TillView t;
  t.id = QStringLiteral("t1");
  t.is_open = true;
  return t;
}

class OpenTillNotifierTest : public ::testing::Test {
 protected:
  // Each test starts from a stopped core and a reset bridge, so nothing an earlier test scripted
  // or left in flight reaches it. The shell is built from the core's handle, so the core has to be
  // started and found valid first.
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    shell = std::make_unique<FakeShell>(core);
    scripted.answer(fn::can, true);
    // No till held here and none elsewhere: with these answers a submit goes as far as open_till.
    // A test that needs another situation replaces the one answer it is about.
    scripted.answer(fn::refresh_till, std::optional<TillView>{});
    scripted.answer(fn::own_open_till, std::optional<TillView>{});
    // The suggestion in minor units that the typed amounts below are measured against: 4500 and
    // 3000 differ from it, 5000 equals it.
    scripted.answer(fn::suggested_opening_cash_minor, qint64{5000});
    scripted.answer(fn::check_till_elsewhere, std::optional<TillElsewhereView>{});
    scripted.answer(fn::open_bills_notice, std::optional<core_bridge::OpenBillsNoticeView>{});
    core_bridge::SessionSnapshot session;
    session.user_id = QStringLiteral("u1");
    session.online = false;
    scripted.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(session));
    scripted.answer(fn::refresh_connectivity, true);
    scripted.answer(fn::sync_status, core_bridge::SyncStatusView{});
    OpenTillOutcome opened;
    opened.till = open_till_view();
    scripted.answer(fn::open_till, opened);
  }
  // The notifier goes before the core it calls is stopped. It was also given plain pointers to the
  // shared state and the shell, so it must not outlive either.
  void TearDown() override {
    model.reset();
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Handling one event may post another, such as a reply that starts a further read, so the queue
  // is run for a fixed number of rounds. It doesn't wait for time to pass: a reply held back with
  // late() is still pending afterwards.
  static void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // Replaces the fixture's notifier, so a reference from an earlier make() is dead once this is
  // called again. It settles before returning: the first reads have been answered unless the test
  // holds them back.
  OpenTillNotifier& make() {
    model = std::make_unique<OpenTillNotifier>(core, &shared, shell.get());
    settle();
    return *model;
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::SharedState shared;
  std::unique_ptr<FakeShell> shell;
  // Declared last, so it is also destroyed first should it still be there when the fixture goes.
  std::unique_ptr<OpenTillNotifier> model;
};

TEST_F(OpenTillNotifierTest, TheReasonRuleDecidesWhatIsSent) {
  struct Case {
    const char* name;
    qint64 typed;  // -1: the suggestion left as it is
    const char* reason;
    bool called;
    QVariant sent_reason;  // null: none sent
  } cases[] = {
      {"the suggestion as it is", -1, "", true, QVariant()},
      {"another amount, blank reason", 4500, "   ", false, QVariant()},
      {"another amount, a reason", 4500, "  from the safe ", true, QStringLiteral("  from the safe ")},
      {"the suggestion with a reason typed anyway", 5000, "x", true, QVariant()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenTillNotifier& m = make();
    EXPECT_EQ(m.suggested_minor(), 5000);
    EXPECT_EQ(m.opening_minor(), 5000);
    if (c.typed >= 0) m.set_amount(c.typed);
    // All cases share one scripted core and its count of calls runs on, so each case compares with
    // the count just before its own submit.
    const auto before = scripted.calls_of(fn::open_till);
    m.submit(QString::fromUtf8(c.reason));
    settle();
    EXPECT_EQ(scripted.calls_of(fn::open_till) - before, c.called ? 1 : 0);
    // The refused case is 4500 against a suggestion of 5000 with a reason of spaces only. It is
    // stopped before the core is asked, so the error is the notifier's own text and busy is off.
    if (!c.called) {
      ASSERT_TRUE(m.error());
      EXPECT_EQ(*m.error(), UiText::of_key(QStringLiteral("till.opening_reason_required")));
      EXPECT_FALSE(m.busy());
      continue;
    }
    const auto call = scripted.last(fn::open_till);
    // With -1 nothing was typed, so the prefilled 5000 must be what is sent.
    EXPECT_EQ(call.arg(QStringLiteral("opening_cash_minor")).toLongLong(), c.typed >= 0 ? c.typed : 5000);
    // Null tells "no reason" apart from an empty one. The reason typed with 4500 goes out with its
    // outer spaces kept, while the "x" typed with 5000 is dropped, because that amount equals the
    // suggestion.
    EXPECT_EQ(call.arg(QStringLiteral("reason")).isNull(), c.sent_reason.isNull());
    if (!c.sent_reason.isNull()) {
      EXPECT_EQ(call.arg(QStringLiteral("reason")), c.sent_reason);
    }
  }
}

// The reply to the suggestion is held back, so 3000 is typed while opening_minor has no suggestion
// yet. The late 5000 may fill suggested_minor but must not overwrite the typed amount, and since
// 3000 differs from 5000 a reason is then required.
TEST_F(OpenTillNotifierTest, AnAmountTypedBeforeTheSuggestionStays) {
  scripted.late(fn::suggested_opening_cash_minor);
  OpenTillNotifier& m = make();
  m.set_amount(3000);
  for (int call : scripted.pending()) scripted.release(call);
  // Holding is switched off again, so the second notifier below gets its suggestion while make()
  // settles.
  scripted.late(fn::suggested_opening_cash_minor, false);
  settle();
  EXPECT_EQ(m.suggested_minor(), 5000);
  EXPECT_EQ(m.opening_minor(), 3000);
  EXPECT_TRUE(m.reason_required());

  // With no suggestion (0), nothing is prefilled and no reason is needed.
  scripted.answer(fn::suggested_opening_cash_minor, qint64{0});
  // This destroys the notifier behind m, so m must not be read from here on.
  OpenTillNotifier& none = make();
  EXPECT_EQ(none.opening_minor(), 0);
  EXPECT_FALSE(none.reason_required());
}

TEST_F(OpenTillNotifierTest, EachAnswerOfTheOpeningLeavesItsState) {
  TillElsewhereView there;
  there.till_id = QStringLiteral("t-far");
  OpenTillOutcome elsewhere;
  elsewhere.elsewhere = there;
  OpenTillOutcome already;
  already.till = open_till_view();
  already.already_open = true;
  const VeltoError refused = VeltoError::validation(QStringLiteral("till"), QStringLiteral("no open till"));
  struct Case {
    const char* name;
    // The raw reply, so that a case can also give an empty one, which carries neither a result nor
    // a core error and has to end in "err.generic".
    QByteArray reply;
    bool elsewhere;
    int refreshes;
    int ticks;
    std::optional<UiText> error;
  } cases[] = {
      {"opened", ok(OpenTillOutcome{open_till_view(), {}, {}, false}), false, 1, 0, std::nullopt},
      {"open on another device", ok(elsewhere), true, 0, 0, std::nullopt},
      {"already open here", ok(already), false, 1, 1, std::nullopt},
      {"refused", failure(refused), false, 0, 0, UiText::of_error(refused)},
      {"a bridge fault", QByteArray(), false, 0, 0, UiText::of_key(QStringLiteral("err.generic"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.reply_to(fn::open_till, c.reply);
    OpenTillNotifier& m = make();
    // The shell and the shared state live through all the cases and their counters run on. Both
    // are read after make(), so whatever the new notifier does on its own start is not counted as
    // an effect of submit.
    const int refreshes = shell->refreshes;
    const int ticks = shared.ticks()->till_already_open()->value();
    m.submit(QString());
    settle();
    EXPECT_FALSE(m.busy());
    EXPECT_EQ(m.elsewhere().has_value(), c.elsewhere);
    EXPECT_EQ(shell->refreshes - refreshes, c.refreshes);
    // The tick moves by one only for a till that turns out to be open here already. A fresh
    // opening rereads the shell without it, and the other three answers touch neither counter.
    EXPECT_EQ(shared.ticks()->till_already_open()->value() - ticks, c.ticks);
    EXPECT_EQ(m.error(), c.error);
  }
}

TEST_F(OpenTillNotifierTest, AShellThatAlreadyHoldsATillIsRereadAndTheCoreNotCalled) {
  OpenTillNotifier& m = make();
  // The till appears only after the notifier was made, so it is submit itself that has to notice
  // it in the shell.
  scripted.answer(fn::own_open_till, std::optional<TillView>(open_till_view()));
  shell->refresh();
  // Taken after the test's own refresh, so the difference of 1 below is the reread that submit
  // asked for.
  const int refreshes = shell->refreshes;
  m.submit(QString());
  settle();
  EXPECT_EQ(scripted.calls_of(fn::open_till), 0);
  EXPECT_EQ(shell->refreshes - refreshes, 1);
  EXPECT_EQ(shared.ticks()->till_already_open()->value(), 1);
}

TEST_F(OpenTillNotifierTest, ATillOpenElsewhereShowsUntilItsForceCloseAndARefusalKeepsThePanel) {
  TillElsewhereView there;
  there.till_id = QStringLiteral("t-far");
  // Scripted before make(), so the notifier finds the till elsewhere with its first reads and no
  // submit is needed.
  scripted.answer(fn::check_till_elsewhere, std::optional<TillElsewhereView>(there));
  OpenTillNotifier& m = make();
  ASSERT_TRUE(m.elsewhere());

  // The force close fails first: the panel stays beside the error and force_closing is off again,
  // which leaves the way open for the second try.
  scripted.fail(fn::force_close_till, VeltoError::offline(QStringLiteral("down")));
  m.forceCloseElsewhere(QStringLiteral("closed from here"));
  settle();
  EXPECT_TRUE(m.elsewhere());
  EXPECT_TRUE(m.error());
  EXPECT_FALSE(m.force_closing());

  scripted.reply_to(fn::force_close_till, ok());
  // From now on the check finds no till elsewhere either, so a read after the force close agrees
  // that it is gone.
  scripted.answer(fn::check_till_elsewhere, std::optional<TillElsewhereView>{});
  m.forceCloseElsewhere(QStringLiteral("closed from here"));
  // Read before settle(), while the reply has not been handled yet.
  EXPECT_TRUE(m.force_closing());
  settle();
  EXPECT_EQ(scripted.last(fn::force_close_till).arg(QStringLiteral("till_id")), QStringLiteral("t-far"));
  EXPECT_FALSE(m.elsewhere());
  EXPECT_FALSE(m.error());
}

}  // namespace open_till_model_test
}  // namespace velto::ui::till
