// The manager prompts on the scripted core: what each PIN sends, in wire order, and how the
// prompt ends (approved, refused and kept, dismissed).
#include "history/manager_prompt.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/velto_core_start.h"
#include "scripted_core.h"

namespace velto::ui::history {
namespace {

using core_bridge::ApprovalView;
using core_bridge::VeltoError;

// The core and the bridge are process-wide, so they are stopped and reset both before and after
// each test to keep one test's calls out of the next.
class ManagerPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    ApprovalView approval;
    approval.id = QStringLiteral("ap-1");
    // Both functions answer with the same approval, so "ap-1" alone can't show which one was
    // called; the tests look at call counts and recorded PINs for that.
    scripted.answer(core_bridge::fn::approve_order_act, approval);
    scripted.answer(core_bridge::fn::approve_cash_spot, approval);
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  static void settle() {
    // Handling one event may post another, hence several rounds. Deferred deletes are sent
    // explicitly because processEvents doesn't deliver them when no event loop is running.
    for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  // Parent of the prompts. Declared last, so it is destroyed first, while core and scripted still
  // exist.
  QObject host;
};

TEST_F(ManagerPromptTest, EachPinGoesToTheCoreOnceWithTheAct) {
  struct Case {
    const char* name;
    ManagerAsk ask;
    QVariantList sent;  // approve_order_act's arguments; empty: not called
    bool own_step;
  };
  const Case cases[] = {
      {"refund", {"refunds.create", "why", 3000, QStringLiteral("o1"), {}},
       {"5678", "refunds.create", "o1", qint64(3000)}, false},
      {"void, no amount", {"orders.void", "why", std::nullopt, QStringLiteral("o1"), {}},
       {"5678", "orders.void", "o1", QVariant()}, false},
      {"own step, empty act", {"", "why", std::nullopt, std::nullopt, {}}, {}, true},
      {"own step with an act and an order", {"orders.void", "why", 100, QStringLiteral("o1"), {}}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is const, so the step is set on a copy.
    ManagerAsk ask = c.ask;
    QStringList own_pins;
    if (c.own_step) {
      ask.approve = [this, &own_pins](const core_bridge::CoreHandle& h, const QString& pin) {
        own_pins.append(pin);
        // Uses a different core function from the default step, so an unchanged approve_order_act
        // count proves the caller's step won, even in the case that also has an act and an order
        // id.
        return core_bridge::api::approve_cash_spot(h, pin);
      };
    }
    // The core is shared by all the cases and its count keeps growing, so each case compares
    // against its own starting value.
    const auto before = scripted.calls_of(core_bridge::fn::approve_order_act);
    // The outer optional tells whether the callback ran, the inner one whether it brought an
    // approval.
    std::optional<std::optional<ApprovalView>> answered;
    ManagerPrompt* prompt = ask_manager(core, ask, [&answered](const auto& a) { answered = a; }, &host);
    ASSERT_NE(prompt, nullptr);
    // Trimmed, this is three digits, one below the minimum. Had it been sent, the count would rise
    // by 2 or own_pins would hold two entries.
    prompt->submit(QStringLiteral(" 567 "));  // too short: nothing sent
    prompt->submit(QStringLiteral(" 5678 "));
    settle();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(*answered);
    EXPECT_EQ((*answered)->id, QStringLiteral("ap-1"));
    if (c.own_step) {
      EXPECT_EQ(scripted.calls_of(core_bridge::fn::approve_order_act), before);
      EXPECT_EQ(own_pins, QStringList{QStringLiteral("5678")});
    } else {
      EXPECT_EQ(scripted.calls_of(core_bridge::fn::approve_order_act), before + 1);
      const QVariantList args = scripted.last(core_bridge::fn::approve_order_act).args;
      // Stops here on a size mismatch, before the indexing below.
      ASSERT_EQ(args.size(), c.sent.size());
      for (int i = 0; i < 3; ++i) EXPECT_EQ(args[i].toString(), c.sent[i].toString()) << i;
      if (c.sent[3].isValid()) {
        EXPECT_EQ(args[3].toLongLong(), c.sent[3].toLongLong());
      } else {
        // A missing amount must reach the core as null; comparing numbers would let a 0 pass.
        EXPECT_TRUE(args[3].isNull());
      }
    }
  }
}

TEST_F(ManagerPromptTest, NoStepAndNoOrderSendsNothingAndAnswersNone) {
  std::optional<std::optional<ApprovalView>> answered;
  EXPECT_EQ(ask_manager(core, {"refunds.create", "why", 100, std::nullopt, {}}, [&](const auto& a) { answered = a; }, &host),
            nullptr);
  ASSERT_TRUE(answered);
  EXPECT_FALSE(*answered);
  // The act, text and amount are all given, so the missing order id alone stops the call.
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::approve_order_act), 0);
}

TEST_F(ManagerPromptTest, ARefusedPinKeepsThePromptOnlyADismissalEndsIt) {
  for (const bool cash_spot : {false, true}) {
    SCOPED_TRACE(cash_spot ? "cash spot" : "order act");
    const int fn = cash_spot ? core_bridge::fn::approve_cash_spot : core_bridge::fn::approve_order_act;
    scripted.fail(fn, VeltoError::forbidden(QStringLiteral("pin"), QStringLiteral("approve")));
    int answers = 0;
    std::optional<ApprovalView> last;
    const ApprovalAnswer answer = [&](const auto& a) {
      ++answers;
      last = a;
    };
    // QPointer turns null when the prompt is deleted, which the final check relies on.
    QPointer<ManagerPrompt> prompt =
        cash_spot ? ask_cash_spot_pin(core, QStringLiteral("spot.needs_pin"), answer, &host)
                  : ask_manager(core, {"orders.void", "why", std::nullopt, QStringLiteral("o1"), {}}, answer, &host);
    prompt->submit(QStringLiteral("1111"));
    settle();
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->open());
    EXPECT_TRUE(prompt->error());
    EXPECT_EQ(answers, 0);
    prompt->dismiss();
    // The second dismissal must not answer again: answers stays at 1.
    prompt->dismiss();
    settle();
    EXPECT_EQ(answers, 1);
    // last also starts empty, so this means something only together with the count above.
    EXPECT_FALSE(last);
    EXPECT_FALSE(prompt);  // gone with the sheet
  }
}

}  // namespace
}  // namespace velto::ui::history
