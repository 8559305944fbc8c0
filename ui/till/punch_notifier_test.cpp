// The till punch sheet's state on the scripted fake core: what the PIN field keeps, when a punch
// is sent, and what each answer leaves (busy always cleared on a failure).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "scripted_core.h"
#include "till/punch_notifier.h"

namespace velto::ui::till {
namespace punch_model_test {

using core_bridge::TillPunchView;
using core_bridge::UiText;
using core_bridge::VeltoError;
using ::velto::ui::testing::failure;
using ::velto::ui::testing::ok;

// The cases cover the cap (the seventh digit is dropped), the filter (a letter and a space are
// skipped without using up the cap), the folding to ASCII digits, and empty input, which stays
// empty.
TEST(PunchPin, KeepsDigitsOnlyAndAtMostSix) {
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"1234", "1234"},
      {"1234567", "123456"},
      {"12a3 4", "1234"},
      {"\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4", "1234"},  // Arabic-Indic digits
      {"", ""},
  };
  // The typed text is read as UTF-8 because one case goes beyond ASCII; what is kept is ASCII by
  // rule.
  for (const auto& c : cases) EXPECT_EQ(pin_digits(QString::fromUtf8(c.typed)), QString::fromLatin1(c.kept)) << c.typed;
}

class PunchNotifierTest : public ::testing::Test {
 protected:
  // The core and the bridge are shared by the whole process, so both are put back to their start
  // before a new scripted core is made.
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // A punch is answered through the event loop, so a test has to run the loop before it looks at
  // the result.
  static void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
};

TEST_F(PunchNotifierTest, AShortPinSendsNothingAndAFullOneIsSentOnce) {
  // The reply is held back, which keeps the first punch in flight while go() is called again.
  scripted.late(core_bridge::fn::till_punch);
  PunchNotifier punch(core);
  // Three digits is the longest PIN that go() ignores; the four below are the shortest it sends.
  punch.set_pin(QStringLiteral("123"));
  punch.go();
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::till_punch), 0);
  EXPECT_FALSE(punch.busy());
  EXPECT_FALSE(punch.error());

  punch.set_pin(QStringLiteral("1234"));
  punch.go();
  punch.go();  // busy: the second press sends nothing
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::till_punch), 1);
  EXPECT_EQ(scripted.last(core_bridge::fn::till_punch).arg(QStringLiteral("pin")), QStringLiteral("1234"));
  EXPECT_TRUE(punch.busy());
}

TEST_F(PunchNotifierTest, EveryFailureClearsBusyAndThePinAndSaysWhy) {
  const VeltoError wrong = VeltoError::validation(QStringLiteral("pin"), QStringLiteral("That PIN isn't right."));
  struct Case {
    const char* name;
    QByteArray reply;
    UiText error;
    bool haptic;
  } cases[] = {
      {"offline", failure(VeltoError::offline(QStringLiteral("down"))),
       UiText::of_key(QStringLiteral("staff.till_punch_needs_connection")), true},
      {"a refusal", failure(wrong), UiText::of_error(wrong), true},
      // Not the core's refusal: before, the sheet stayed busy with its field locked.
      {"a bridge fault", QByteArray(), UiText::of_key(QStringLiteral("err.generic")), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The haptics are recorded across cases. Without this the warning of an offline case would
    // still be there when the bridge fault, which gives none, is checked.
    scripted.feedback()->clear();
    scripted.reply_to(core_bridge::fn::till_punch, c.reply);
    // A new notifier for each case, so no error or PIN is carried over from the one before.
    PunchNotifier punch(core);
    QSignalSpy punched(&punch, &PunchNotifier::punched);
    punch.set_pin(QStringLiteral("1234"));
    punch.go();
    settle();
    EXPECT_FALSE(punch.busy());
    EXPECT_EQ(punch.pin(), QString());
    ASSERT_TRUE(punch.error());
    EXPECT_EQ(*punch.error(), c.error);
    // The signal makes the sheet close, so a failure must not emit it.
    EXPECT_EQ(punched.size(), 0);
    EXPECT_EQ(scripted.feedback()->haptics().contains(QStringLiteral("warning")), c.haptic);

    // The next press clears the banner before the call.
    scripted.late(core_bridge::fn::till_punch);
    // The failure emptied the PIN. Without a new one go() would return at its length check and the
    // old error would stay.
    punch.set_pin(QStringLiteral("5678"));
    punch.go();
    EXPECT_FALSE(punch.error());
    // Replies come at once again for the next case, whose notifier is a new one.
    scripted.late(core_bridge::fn::till_punch, false);
  }
}

TEST_F(PunchNotifierTest, APunchGivesTheCoresMessageAndTheLinkShowsUnlessTheCoreSaysNo) {
  scripted.answer(core_bridge::fn::till_punch, TillPunchView{QStringLiteral("Sara"), QStringLiteral("in"),
                                             QStringLiteral("Sara clocked in at 09:00")});
  PunchNotifier punch(core);
  QSignalSpy punched(&punch, &PunchNotifier::punched);
  punch.set_pin(QStringLiteral("123456"));
  punch.go();
  settle();
  // Exactly one signal, carrying the core's sentence unchanged and not one built from the name and
  // direction beside it.
  ASSERT_EQ(punched.size(), 1);
  EXPECT_EQ(punched[0][0].toString(), QStringLiteral("Sara clocked in at 09:00"));

  struct Case {
    QByteArray reply;
    bool shown;
  } cases[] = {{ok(true), true}, {ok(false), false}, {failure(VeltoError::offline(QString())), true}};
  // Only an answered false hides the link: the offline failure counts as shown. The question is
  // answered within the call, so there is no settle() here.
  for (const auto& c : cases) {
    scripted.reply_to(core_bridge::fn::till_wenra_on, c.reply);
    EXPECT_EQ(till_wenra_on(core), c.shown);
  }
}

}  // namespace punch_model_test
}  // namespace velto::ui::till
