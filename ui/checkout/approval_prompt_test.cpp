// The approval sheet's prompt on the scripted core: which PINs reach the approve operation, one
// call at a time, and what a refusal or a fault leaves behind.
#include "checkout/approval_prompt.h"

#include <QPointer>
#include <QSignalSpy>

#include "checkout/checkout_test_support.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/stubs.h"
#include "design_system/motion.h"

namespace velto::ui::checkout {
namespace {

using core_bridge::ApprovalView;
using core_bridge::CoreHandle;
using core_bridge::VeltoError;
using testing::CheckoutTest;

// Scripts approve_discount to succeed with "ap-7" unless a test replaces that reply, and records
// what the prompt reports back. A test scripts its reply first, calls ask(), then drives the
// returned prompt.
class ApprovalSheetTest : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    ApprovalView approval;
    approval.id = QStringLiteral("ap-7");
    scripted.answer(core_bridge::fn::approve_discount, approval);
  }
  // A prompt whose PINs go to approve_discount for the walk-in cart.
  ApprovalPrompt* ask() {
    // The table tests call ask() once per case on the same fixture, so the previous case's count
    // and approval have to go first.
    answers = 0;
    last.reset();
    return ask_manager_with(
        core,
        [](const CoreHandle& c, const QString& pin) {
          return core_bridge::api::approve_discount(c, pin, std::nullopt, QStringLiteral("manual_percent"),
                                                    std::nullopt, std::nullopt, 1000);
        },
        QStringLiteral("Over your limit"),
        [this](const std::optional<ApprovalView>& a) {
          // Counted apart from the value because a dismissal answers with an empty optional:
          // answers == 1 with last empty means dismissed, answers == 0 means still waiting.
          ++answers;
          last = a;
        },
        &host);
  }

  QObject host;
  int answers = 0;
  std::optional<ApprovalView> last;
};

TEST_F(ApprovalSheetTest, OnlyFourToSixCharactersAfterTrimmingReachTheCore) {
  struct Case {
    const char* typed;
    const char* sent;  // nullptr: nothing sent
  };
  const Case cases[] = {{"123", nullptr}, {"  123 ", nullptr}, {"", nullptr},
                        {"1234", "1234"}, {"12345", "12345"}, {" 123456 ", "123456"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The call count keeps growing across the cases, so each case compares with the count taken
    // just before its prompt.
    const auto before = scripted.calls_of(core_bridge::fn::approve_discount);
    // Held through QPointer because the prompt goes away by itself once answered; a plain pointer
    // would dangle.
    QPointer<ApprovalPrompt> prompt = ask();
    prompt->submit(QString::fromUtf8(c.typed));
    settle();
    // A PIN of the wrong length leaves the prompt in place, idle and unanswered. "  123 " has six
    // characters as typed but three after trimming, so it must not pass.
    if (c.sent == nullptr) {
      EXPECT_EQ(scripted.calls_of(core_bridge::fn::approve_discount), before);
      ASSERT_TRUE(prompt);
      EXPECT_FALSE(prompt->busy());
      EXPECT_EQ(answers, 0);
      prompt->dismiss();
      continue;
    }
    ASSERT_EQ(scripted.calls_of(core_bridge::fn::approve_discount), before + 1);
    // The recorded arguments leave out the core handle, so index 0 is the PIN. " 123456 " is eight
    // characters typed and must arrive as the six digits.
    EXPECT_EQ(scripted.last(core_bridge::fn::approve_discount).args.value(0).toString(), QString::fromUtf8(c.sent));
    EXPECT_EQ(answers, 1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id, QStringLiteral("ap-7"));
  }
}

TEST_F(ApprovalSheetTest, TwoQuickSubmitsCallTheCoreOnce) {
  // Holds the reply back until release(), so the second submit lands while the first call is still
  // out. With an immediate reply the test would not show that busy blocks it.
  scripted.late(core_bridge::fn::approve_discount);
  QPointer<ApprovalPrompt> prompt = ask();
  prompt->submit(QStringLiteral("4321"));
  prompt->submit(QStringLiteral("4321"));
  settle();
  EXPECT_TRUE(prompt->busy());
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::approve_discount), 1);
  for (int call : scripted.pending()) scripted.release(call);
  settle();
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(last);
  // The approval has been delivered and the prompt has deleted itself, which the QPointer shows as
  // null.
  EXPECT_FALSE(prompt);
}

TEST_F(ApprovalSheetTest, ARefusalOrAFaultFreesTheSheetWithItsText) {
  struct Case {
    const char* name;
    std::optional<VeltoError> error;  // none: a reply that is no core error at all
    QString literal, key;
  };
  const Case cases[] = {
      {"forbidden: the core's translated reason", VeltoError::forbidden(QStringLiteral("approval"),
                                                                        QStringLiteral("You can't approve your own request.")),
       QStringLiteral("You can't approve your own request."), {}},
      {"another error: its human text", VeltoError::offline(QStringLiteral("no route")), {}, {}},
      {"not a core error", std::nullopt, {}, QStringLiteral("err.generic")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.error) {
      scripted.fail(core_bridge::fn::approve_discount, *c.error);
    } else {
      scripted.reply_to(core_bridge::fn::approve_discount, QByteArray("\x09", 1));  // no action the bridge knows
    }
    Haptics::instance()->clear();
    QPointer<ApprovalPrompt> prompt = ask();
    // Connected before submit, so the count covers the whole attempt.
    QSignalSpy refused(prompt.data(), &ApprovalPrompt::refused);
    prompt->submit(QStringLiteral("1111"));
    settle();
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->open());
    EXPECT_FALSE(prompt->busy());
    EXPECT_EQ(refused.count(), 1);
    ASSERT_TRUE(prompt->error());
    // An absent literal or key reads as an empty string here, so the empty fields in the table
    // mean "not set".
    EXPECT_EQ(prompt->error()->literal.value_or(QString()), c.literal);
    EXPECT_EQ(prompt->error()->key.value_or(QString()), c.key);
    // True just for the offline case: a forbidden refusal is turned into its literal text, and the
    // unknown reply carries no core error to keep.
    EXPECT_EQ(prompt->error()->error.has_value(), c.error && c.literal.isEmpty());
    // The warning haptic belongs to core errors; a reply that cannot be read as one shows its text
    // without it.
    EXPECT_EQ(Haptics::instance()->calls(), c.error ? QStringList{QStringLiteral("warning")} : QStringList{});
    EXPECT_EQ(answers, 0);
    // The manager types again at once; the right PIN closes it with its approval.
    ApprovalView approval;
    approval.id = QStringLiteral("ap-8");
    // Replaces the scripted failure, so the same prompt, not a new one, succeeds on its second
    // submit.
    scripted.answer(core_bridge::fn::approve_discount, approval);
    prompt->submit(QStringLiteral("2222"));
    settle();
    EXPECT_EQ(answers, 1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id, QStringLiteral("ap-8"));
  }
}

TEST_F(ApprovalSheetTest, AnAnswerAfterADismissalIsDropped) {
  scripted.late(core_bridge::fn::approve_discount);
  QPointer<ApprovalPrompt> prompt = ask();
  prompt->submit(QStringLiteral("4321"));
  settle();
  prompt->dismiss();
  settle();
  // The dismissal itself is the one answer, with no approval. Releasing the held reply below must
  // neither add a second answer nor fill in the approval.
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(last);
  for (int call : scripted.pending()) scripted.release(call);
  settle();
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(last);
}

}  // namespace
}  // namespace velto::ui::checkout
