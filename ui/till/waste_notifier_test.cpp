// Recording waste on the scripted fake core: the quantity as typed and as previewed, the matches
// shown, and each decision of the core before the record.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSignalSpy>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "scripted_core.h"
#include "design_system/format.h"
#include "design_system/texts.h"
#include "till/waste_notifier.h"
#include "visual_text.h"

namespace velto::ui::till {
namespace waste_model_test {

using core_bridge::ActDecisionView;
using core_bridge::UiText;
using core_bridge::WasteItemView;
using core_bridge::WasteLineView;
using core_bridge::WastePreviewView;

// Only digits and one point make a quantity, so "-1" and "1e3" are refused although a general
// number parser would take them, and "." is refused because it holds no digit.
TEST(WasteQuantity, ReadAsTypedAndShownWithoutTrailingZeros) {
  struct Read {
    const char* typed;
    std::optional<double> value;
  } reads[] = {{".5", 0.5}, {"5.", 5.0}, {"2.25", 2.25}, {"", std::nullopt}, {".", std::nullopt},
               {"1.2.3", std::nullopt}, {"-1", std::nullopt}, {"1e3", std::nullopt}};
  for (const auto& r : reads) EXPECT_EQ(waste_quantity(QString::fromLatin1(r.typed)), r.value) << r.typed;
  struct Shown {
    // Three decimals are kept, so 1.005 survives whole, while 0.0004 becomes "0.000" and loses its
    // zeros and then its point, which leaves "0".
    double quantity;
    const char* text;
  } shown[] = {{2.0, "2"}, {0.25, "0.25"}, {1.005, "1.005"}, {0.0004, "0"}, {10.5, "10.5"}};
  for (const auto& s : shown) EXPECT_EQ(waste_quantity_text(s.quantity), QString::fromLatin1(s.text)) << s.quantity;
}

// Runs each test on a freshly started scripted core that knows twenty items, one reason and good
// answers for the record and the approval. The preview has no answer here: a test sets it, with
// decide() or by hand, before it makes its notifier.
class WasteNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The core and the bridge are shared by the whole process, so whatever an earlier test left is
    // cleared before a new core starts.
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    // A fatal failure in SetUp keeps the test body from running, so no test works on an invalid
    // handle.
    ASSERT_TRUE(core.valid());
    QList<WasteItemView> items;
    // Twenty items are more than the eight that may be shown, which makes the cut visible. Only
    // item 0 has sizes.
    for (int i = 0; i < 20; ++i) {
      WasteItemView item;
      item.id = QStringLiteral("i%1").arg(i);
      item.name = QStringLiteral("Item %1").arg(i);
      if (i == 0) item.sizes = {QStringLiteral("Small"), QStringLiteral("Large")};
      items << item;
    }
    scripted.answer(core_bridge::fn::waste_items, items);
    scripted.answer(core_bridge::fn::waste_reasons, QList<core_bridge::WasteReasonView>{{QStringLiteral("spoiled"), QStringLiteral("Spoiled")}});
    // The name is that of item 0, the one the tests pick, and the "recorded" text is compared with
    // it.
    scripted.answer(core_bridge::fn::record_waste, core_bridge::WasteRecordedView{QStringLiteral("w1"), QStringLiteral("Item 0"), 2, QStringLiteral("pcs"), {}});
    scripted.answer(core_bridge::fn::approve_waste, core_bridge::ApprovalView{});
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Runs a fixed number of event loop passes, since one reply can lead to another call, as an
  // approval leads to the record.
  static void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  // Scripts a preview that carries only a decision and its reason, with no lines and no cost.
  void decide(const char* decision, const char* reason = "") {
    WastePreviewView p;
    p.decision = ActDecisionView{QString::fromLatin1(decision), QString::fromLatin1(reason)};
    scripted.answer(core_bridge::fn::preview_waste, p);
  }
  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
};

TEST_F(WasteNotifierTest, EightMatchesShowAndAPickTakesItsFirstSize) {
  decide("allow");
  WasteNotifier waste(core);
  // Nothing is settled in this test: the matches are expected once the constructor returns, and
  // the preview once the setters do.
  EXPECT_EQ(waste.matches().size(), 8);
  waste.pick(0);
  EXPECT_EQ(waste.size(), QStringLiteral("Small"));
  EXPECT_FALSE(waste.input());  // no quantity yet
  waste.set_quantity(QStringLiteral(".5"));
  ASSERT_TRUE(waste.input());
  EXPECT_EQ(waste.input()->quantity, 0.5);
  EXPECT_EQ(waste.input()->size_label, QStringLiteral("Small"));
  EXPECT_EQ(waste.input()->unit, QStringLiteral("pcs"));
  // The preview needs only the pick and the quantity. The reason is what can_record() still waits
  // for.
  EXPECT_TRUE(waste.has_preview());
  EXPECT_FALSE(waste.can_record());  // no reason yet
  waste.set_reason(QStringLiteral("spoiled"));
  EXPECT_TRUE(waste.can_record());
}

// A unit reads in the language in force, on its chip and in the preview's lines ("0.5 كجم"); a
// unit the catalog does not name stays as the ingredient names it.
TEST_F(WasteNotifierTest, UnitsReadInTheLanguageInForce) {
  WastePreviewView p;
  p.decision = ActDecisionView{QStringLiteral("allow"), QString()};
  p.lines = {WasteLineView{QStringLiteral("Milk"), 0.5, QStringLiteral("kg")}};
  scripted.answer(core_bridge::fn::preview_waste, p);
  // A key without a text comes back as it is. That is how "waste.unit_tbsp" leads to the plain
  // "tbsp" at the end of the test.
  Texts::instance()->set_provider([](const QString& key) {
    return key == QLatin1String("waste.unit_kg") ? QStringLiteral("\u0643\u062C\u0645") : key;
  });
  // The texts are shared by the process, and the assertion below can leave the test early, so the
  // provider is put back by a guard and not by a last line.
  const auto texts_back = qScopeGuard([] { Texts::instance()->set_provider({}); });
  WasteNotifier waste(core);
  EXPECT_EQ(waste.unitWord(QStringLiteral("kg")), QStringLiteral("\u0643\u062C\u0645"));
  waste.pick(0);
  waste.set_quantity(QStringLiteral("1"));
  settle();
  // Must stop the test on failure, because the next line reads element 0.
  ASSERT_EQ(waste.preview_lines().size(), 1);
  const QString quantity = waste.preview_lines()[0].toMap().value(QStringLiteral("quantity")).toString();
  EXPECT_EQ(quantity, isolate(ltr(QStringLiteral("0.5")) + QStringLiteral(" \u0643\u062C\u0645")));
  // Read from the right on an Arabic screen: the figure, then its unit.
  EXPECT_EQ(visual_text(quantity, Qt::RightToLeft), QStringLiteral("\u0643\u062C\u0645 0.5"));
  EXPECT_EQ(waste.unitWord(QStringLiteral("tbsp")), QStringLiteral("tbsp"));
}

// Each row makes a new notifier on the same core, picks two pieces of item 0 and records them. The
// columns say whether a manager is asked, what the manager does, and what must be left afterwards.
TEST_F(WasteNotifierTest, EachDecisionOfTheCoreEndsTheRecordItsWay) {
  struct Case {
    const char* name;
    const char* decision;
    bool approval_asked;
    std::optional<bool> manager_answers;  // none: no sheet; false: the sheet closed
    bool recorded;
    std::optional<UiText> error;
  } cases[] = {
      {"allowed", "allow", false, std::nullopt, true, std::nullopt},
      {"a manager answers", "needs_approval", true, true, true, std::nullopt},
      {"the sheet is closed", "needs_approval", true, false, false, std::nullopt},
      {"denied", "deny", false, std::nullopt, false, UiText::of_literal(QStringLiteral("Not on this shift"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reason goes with every decision, but only the denied row expects it as the error.
    decide(c.decision, "Not on this shift");
    WasteNotifier waste(core);
    // The spy has to be there before record(), because the signal is expected by the time that
    // call returns.
    QSignalSpy asked(&waste, &WasteNotifier::approvalNeeded);
    waste.pick(0);
    waste.set_quantity(QStringLiteral("2"));
    waste.set_reason(QStringLiteral("spoiled"));
    // The core counts calls across all rows, so each row compares with the count at its own start.
    const auto records = scripted.calls_of(core_bridge::fn::record_waste);
    waste.record();
    EXPECT_EQ(asked.size(), c.approval_asked ? 1 : 0);
    // This asks whether the row has an answer at all; the value inside tells a PIN (true) from a
    // closed sheet (false).
    if (c.manager_answers) {
      if (*c.manager_answers) waste.approve(QStringLiteral("1234"));
      else waste.cancelApproval();
    }
    settle();
    EXPECT_FALSE(waste.busy());
    EXPECT_EQ(scripted.calls_of(core_bridge::fn::record_waste) - records, c.recorded ? 1 : 0);
    EXPECT_EQ(waste.error(), c.error);
    if (c.recorded) {
      // No text provider is set here, so the key itself stands where the translated word would.
      EXPECT_EQ(waste.done_text(), QStringLiteral("waste.recorded \u00B7 Item 0"));
      EXPECT_EQ(waste.picked_id(), QString());
      EXPECT_EQ(waste.quantity(), QString());
      // An allowed waste is recorded with a null approval, and one a manager approved with a
      // non-null one, even though the scripted approval is empty.
      EXPECT_EQ(scripted.last(core_bridge::fn::record_waste).arg(QStringLiteral("approval")).isNull(), !c.approval_asked);
    }
  }
}

// Takes the same waste through the prompt object instead of approve() and cancelApproval(): a good
// PIN, a refused PIN followed by a good one, and a dismissal. Only the first two may end in a
// record, and each in exactly one.
TEST_F(WasteNotifierTest, TheManagersPinPromptApprovesOrEndsTheRecord) {
  struct Case {
    const char* name;
    bool dismissed;
    bool refused_first;
  } cases[] = {
      {"a PIN", false, false},
      {"a refused PIN, then a good one", false, true},
      {"dismissed", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    decide("needs_approval", "Needs a manager");
    WasteNotifier waste(core);
    EXPECT_EQ(waste.askManager(QStringLiteral("x")), nullptr);  // nothing waits yet
    waste.pick(0);
    waste.set_quantity(QStringLiteral("2"));
    waste.set_reason(QStringLiteral("spoiled"));
    const auto records = scripted.calls_of(core_bridge::fn::record_waste);
    waste.record();
    history::ManagerPrompt* prompt = waste.askManager(QStringLiteral("Needs a manager"));
    // The prompt is dereferenced from here on, so a null one has to end the test.
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->text(), QStringLiteral("Needs a manager"));
    // Waiting for the PIN nothing spins, and a second record asks nothing more of the core.
    EXPECT_FALSE(waste.busy());
    // Counted after the first record(), so that the comparison covers the second one alone.
    const auto previews = scripted.calls_of(core_bridge::fn::preview_waste);
    waste.record();
    EXPECT_EQ(scripted.calls_of(core_bridge::fn::preview_waste), previews);
    if (c.refused_first) {
      // A refused PIN must leave both the prompt and the waiting waste in place: the error shows
      // on the prompt, nothing is recorded, and the same prompt takes "1234" further down.
      scripted.fail(core_bridge::fn::approve_waste, core_bridge::VeltoError::validation(QStringLiteral("pin"), QStringLiteral("wrong")));
      prompt->submit(QStringLiteral("9999"));
      settle();
      EXPECT_TRUE(prompt->error());
      EXPECT_EQ(scripted.calls_of(core_bridge::fn::record_waste), records);
      scripted.answer(core_bridge::fn::approve_waste, core_bridge::ApprovalView{QStringLiteral("ap")});
    }
    if (c.dismissed) {
      prompt->dismiss();
    } else {
      prompt->submit(QStringLiteral("1234"));
    }
    settle();
    EXPECT_FALSE(waste.busy());
    EXPECT_EQ(scripted.calls_of(core_bridge::fn::record_waste) - records, c.dismissed ? 0 : 1);
    if (!c.dismissed) {
      // In the row with two PINs this shows that the approval came from the second, not from
      // "9999".
      EXPECT_EQ(scripted.last(core_bridge::fn::approve_waste).arg(QStringLiteral("pin")), QStringLiteral("1234"));
      EXPECT_FALSE(scripted.last(core_bridge::fn::record_waste).arg(QStringLiteral("approval")).isNull());
    }
  }
}

}  // namespace waste_model_test
}  // namespace velto::ui::till
