// The manager's sign-off on the scripted fake core: which ids a batch sends for each pick, an act
// that arrives under the open PIN sheet, and what a failed batch leaves.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "frame/providers.h"
#include "scripted_core.h"
#include "history/manager_prompt.h"
#include "till/manager_actions_notifier.h"

namespace velto::ui::till {
namespace manager_actions_model_test {

using core_bridge::BatchAuthorizeView;
using core_bridge::ManagerActionsView;
using core_bridge::ManagerActionView;
using core_bridge::UiText;
using core_bridge::VeltoError;
using ::velto::ui::testing::failure;

// A view with its count taken from the list, so acts({"a", "b"}) reports 2. It stays authorizable
// whatever the list holds; a test that wants the empty state uses a default ManagerActionsView
// instead.
ManagerActionsView acts(std::initializer_list<const char*> ids) {
  ManagerActionsView v;
  for (const char* id : ids) {
    ManagerActionView a;
    a.id = QString::fromLatin1(id);
    a.kind = QStringLiteral("flagged");
    v.actions.append(a);
  }
  v.count = static_cast<quint32>(v.actions.size());
  v.can_authorize = true;
  return v;
}

// The ids of the latest sign-off call, in the order they were sent. QStringList compares element
// by element, so a check against this pins the order as well as the set of ids.
QStringList sent_ids(const ::velto::ui::testing::ScriptedCore& core) {
  QStringList out;
  for (const QVariant& id : core.last(core_bridge::fn::authorize_manager_actions).arg(QStringLiteral("ids")).toList()) out << id.toString();
  return out;
}

class ManagerActionsNotifierTest : public ::testing::Test {
 protected:
  // The core and the bridge are reached through statics, so whatever an earlier test left in them
  // is stopped and reset before the scripted core starts.
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    // Defaults for each test: three waiting acts and a sign-off that leaves nothing over. A later
    // answer for the same function replaces them.
    scripted.answer(core_bridge::fn::pending_manager_actions, acts({"a", "b", "c"}));
    scripted.answer(core_bridge::fn::authorize_manager_actions, BatchAuthorizeView{});
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Replies reach the model through the event loop, and handling one may queue more work. Ten
  // passes let such a chain run out without waiting on a clock; anything asserted about a reply
  // has to come after this.
  static void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::SharedState shared;
};

// Traces the pick through the ids sent. Tapping b picks a and c; tapping a then takes it out,
// leaving c; tapping c empties the pick, which stands for all three again. Tapping b twice gets to
// the same ids another way: the second tap adds b to a and c.
TEST_F(ManagerActionsNotifierTest, ABatchSendsTheIdsShownAndPicked) {
  struct Case {
    const char* name;
    QStringList taps;
    QStringList sent;
  } cases[] = {
      {"none tapped", {}, {"a", "b", "c"}},
      {"one tapped", {"b"}, {"a", "c"}},
      {"two tapped", {"b", "a"}, {"c"}},
      {"the last picked tapped off: every act again", {"b", "a", "c"}, {"a", "b", "c"}},
      {"a tap undone", {"b", "b"}, {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManagerActionsNotifier model(core, &shared);
    // The acts must have arrived before the taps, since the first tap picks the others out of
    // those shown.
    settle();
    for (const QString& id : c.taps) model.toggle(id);
    model.beginBatch();
    model.authorize(QStringLiteral("1234"));
    settle();
    EXPECT_EQ(sent_ids(scripted), c.sent);
    // An accepted batch drops the pick. The "one tapped" case proves it, as a and c were still
    // picked when the batch went out.
    EXPECT_TRUE(model.chosen().isEmpty());
  }
}

TEST_F(ManagerActionsNotifierTest, AnActAddedUnderTheOpenPinSheetIsNotSignedOff) {
  // Before, an untouched pick sent an empty list, which the core reads as every act it holds then.
  ManagerActionsNotifier model(core, &shared);
  settle();
  model.beginBatch();
  scripted.answer(core_bridge::fn::pending_manager_actions, acts({"a", "b", "c", "d"}));
  // The drawer tick is what makes the model read the acts again while the batch stays fixed.
  shared.ticks()->drawer()->bump();
  settle();
  // Shows that the re-read did land. Without it the id check below would also pass on a model that
  // had not yet seen d.
  EXPECT_EQ(model.count(), 4);
  model.authorize(QStringLiteral(" 1234 "));
  settle();
  EXPECT_EQ(sent_ids(scripted), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(scripted.last(core_bridge::fn::authorize_manager_actions).arg(QStringLiteral("pin")), QStringLiteral("1234"));

  // A sheet opened after the re-read signs off what it shows, the new act included.
  model.beginBatch();
  model.authorize(QStringLiteral("1234"));
  settle();
  EXPECT_EQ(sent_ids(scripted), (QStringList{"a", "b", "c", "d"}));
}

TEST_F(ManagerActionsNotifierTest, AShortPinSendsNothingAndEveryFailureClearsBusy) {
  // A forbidden refusal is expected as a literal of its own sentence, while the offline error goes
  // through UiText::of_error like other core errors.
  const VeltoError refused = VeltoError::forbidden(QStringLiteral("approval"), QStringLiteral("That PIN isn't a manager's."));
  struct Case {
    const char* name;
    QByteArray reply;
    UiText error;
  } cases[] = {
      {"a refusal", failure(refused), UiText::of_literal(QStringLiteral("That PIN isn't a manager's."))},
      {"offline", failure(VeltoError::offline(QStringLiteral("down"))),
       UiText::of_error(VeltoError::offline(QStringLiteral("down")))},
      // Not the core's refusal: before, the PIN sheet stayed busy.
      {"a bridge fault", QByteArray(), UiText::of_key(QStringLiteral("err.generic"))},
  };
  // One model serves all the cases, so each batch after the first also shows that the failure
  // before it does not block a new one and that its error is replaced.
  ManagerActionsNotifier model(core, &shared);
  settle();
  model.authorize(QStringLiteral(" 12 "));
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::authorize_manager_actions), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.reply_to(core_bridge::fn::authorize_manager_actions, c.reply);
    model.beginBatch();
    model.authorize(QStringLiteral("1234"));
    // Busy is set inside authorize, before any reply is handled, so it has to be checked ahead of
    // settle.
    EXPECT_TRUE(model.busy());
    settle();
    EXPECT_FALSE(model.busy());
    // Asserted rather than expected, because the next line dereferences the optional.
    ASSERT_TRUE(model.error());
    EXPECT_EQ(*model.error(), c.error);
  }
}

TEST_F(ManagerActionsNotifierTest, TheApprovalPromptSignsOffTheBatchShownWhenItOpened) {
  struct Case {
    const char* name;
    bool refused_first;
    bool dismissed;
  } cases[] = {
      {"a PIN", false, false},
      {"a refused PIN, then a good one", true, false},
      {"dismissed", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The scripted core outlives each case, and the one before left it answering with four acts.
    scripted.answer(core_bridge::fn::pending_manager_actions, acts({"a", "b", "c"}));
    ManagerActionsNotifier model(core, &shared);
    settle();
    // Picks b and c, so the batch differs both from every act shown and from the four that show
    // later.
    model.toggle(QStringLiteral("a"));
    // Calls are counted over the whole test, so a dismissal is judged against the count taken here
    // and not against zero.
    const int before = scripted.calls_of(core_bridge::fn::authorize_manager_actions);
    // The prompt belongs to the model and may be deleted once it closes; the QPointer then reads
    // as null instead of dangling.
    QPointer<history::ManagerPrompt> prompt = model.askManager(QStringLiteral("A manager types their PIN"));
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->text(), QStringLiteral("A manager types their PIN"));
    // An act a re-read brings in under the open sheet stays out of the batch.
    scripted.answer(core_bridge::fn::pending_manager_actions, acts({"a", "b", "c", "d"}));
    shared.ticks()->drawer()->bump();
    settle();
    ASSERT_EQ(model.count(), 4);
    if (c.refused_first) {
      scripted.reply_to(core_bridge::fn::authorize_manager_actions, failure(VeltoError::validation(QStringLiteral("pin"), QStringLiteral("wrong"))));
      prompt->submit(QStringLiteral("9999"));
      settle();
      // A refusal must leave the same prompt open and idle, since the good PIN is typed into it
      // below.
      ASSERT_TRUE(prompt);
      EXPECT_FALSE(prompt->busy());
      EXPECT_TRUE(prompt->error());
      EXPECT_FALSE(model.last_result());
    }
    // Scripted after the refusal so that it replaces the failing reply. With b cleared and c left
    // over, the result counts as partial.
    BatchAuthorizeView answer;
    answer.cleared = {QStringLiteral("b")};
    answer.left = acts({"c"}).actions;
    answer.summary = QStringLiteral("1 cleared, 1 left");
    scripted.answer(core_bridge::fn::authorize_manager_actions, answer);
    if (c.dismissed) {
      prompt->dismiss();
    } else {
      prompt->submit(QStringLiteral(" 1234 "));
    }
    settle();
    EXPECT_TRUE(!prompt || !prompt->open());  // closed either way
    if (c.dismissed) {
      EXPECT_EQ(scripted.calls_of(core_bridge::fn::authorize_manager_actions), before);
      EXPECT_FALSE(model.last_result());
      EXPECT_EQ(model.chosen().size(), 2);  // the pick survives a dismissal
      continue;
    }
    // Act a is missing because it was tapped off, d because it came after the prompt had opened.
    EXPECT_EQ(sent_ids(scripted), (QStringList{"b", "c"}));
    EXPECT_EQ(scripted.last(core_bridge::fn::authorize_manager_actions).arg(QStringLiteral("pin")), QStringLiteral("1234"));
    ASSERT_TRUE(model.last_result());
    EXPECT_EQ(*model.last_result(), answer);
    EXPECT_TRUE(model.last_partial());
    EXPECT_TRUE(model.chosen().isEmpty());
  }
  // Nothing shown, no prompt.
  scripted.answer(core_bridge::fn::pending_manager_actions, ManagerActionsView{});
  ManagerActionsNotifier empty(core, &shared);
  settle();
  // With no acts there are no ids to fix, so no prompt is opened that could send an empty batch.
  EXPECT_EQ(empty.askManager(QStringLiteral("x")), nullptr);
}

// Name and stamp each sit between U+2068 and U+2069, which keeps a right-to-left name from
// reordering the text around it. The dot joins them only when both are there: an empty author
// leaves the stamp alone, a refused stamp leaves the author alone.
TEST_F(ManagerActionsNotifierTest, ARowSaysWhoAndWhenWithTheStampIsolated) {
  struct Case {
    const char* name;
    const char* author;
    const char* at;
    QByteArray stamp;
    QString meta;
  } cases[] = {
      {"both", "Sam", "2026-12-28T10:00:00Z", QByteArray(), QStringLiteral("\u2068Sam\u2069 \u00B7 \u206828 Dec 10:00\u2069")},
      {"no author", "", "2026-12-28T10:00:00Z", QByteArray(), QStringLiteral("\u206828 Dec 10:00\u2069")},
      {"a stamp the core refuses", "Sam", "junk", failure(VeltoError::validation(QStringLiteral("stamp"), QStringLiteral("bad"))),
       QStringLiteral("\u2068Sam\u2069")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManagerActionsView v = acts({"a"});
    v.actions[0].author_name = QString::fromUtf8(c.author);
    v.actions[0].occurred_at = QString::fromLatin1(c.at);
    scripted.answer(core_bridge::fn::pending_manager_actions, v);
    // Empty bytes in the table mean that the core formats the stamp; otherwise they are the
    // failure it replies with.
    if (c.stamp.isEmpty()) {
      scripted.answer(core_bridge::fn::format_stamp, QStringLiteral("28 Dec 10:00"));
    } else {
      scripted.reply_to(core_bridge::fn::format_stamp, c.stamp);
    }
    ManagerActionsNotifier model(core, &shared);
    settle();
    EXPECT_EQ(model.meta(0), c.meta);
    // Row 1 is one past the only act and must give an empty string, not a read out of range.
    EXPECT_EQ(model.meta(1), QString());
  }
}

}  // namespace manager_actions_model_test
}  // namespace velto::ui::till
