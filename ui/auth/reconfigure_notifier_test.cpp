// The reconfiguration panel's state on a manual timer source against the fake core: the 2 s
// re-read that skips while busy, the push, and a start that fails or resets the device.
#include "auth/reconfigure_notifier.h"

#include <gtest/gtest.h>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/velto_core_start.h"
#include "core_bridge/wire.h"
#include "scripted_core.h"

namespace velto::ui::auth::reconfigure_model_test {
namespace {

namespace fn = core_bridge::fn;

using core_bridge::ReconfigureBlockerView;
using core_bridge::ReconfigureReadinessView;
using core_bridge::VeltoCore;
using core_bridge::VeltoError;
using core_bridge::WireWriter;


// Encodes a successful reply: a leading 0 byte, then the view. Failures are built by refused
// instead.
QByteArray readiness(bool ready, QList<ReconfigureBlockerView> blockers = {}) {
  WireWriter w;
  w.u8(0);
  put(w, ReconfigureReadinessView{ready, std::move(blockers), 0});
  return w.take();
}
QByteArray refused(const VeltoError& e) { return ::velto::ui::testing::failure(e); }
ReconfigureBlockerView blocker(QString kind, std::optional<QString> till = std::nullopt) {
  return ReconfigureBlockerView{kind, 1, QStringLiteral("text of ") + kind, till, std::nullopt};
}

// Replies to push and start arrive asynchronously, so tests wait on a condition here rather than
// checking right after the call.
bool settle(const std::function<bool()>& done) {
  return ::velto::ui::core_bridge::testing::wait_until(done, 10000);
}

class ReconfigureNotifierTest : public ::testing::Test {
 protected:
  // Order matters: the previous core and bridge state are cleared first, and the shared state
  // takes VeltoCore::current() only once the fake core has started. The installed reset merely
  // counts, so a test can tell that a start went through to its end.
  void SetUp() override {
    VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    ASSERT_TRUE(fake.start_core().valid());
    shared.set_core(VeltoCore::current());
    shared.device_reset()->set([this] { ++resets; });
  }
  void TearDown() override {
    VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  int reads() const { return static_cast<int>(fake.calls().count(fn::reconfigure_readiness)); }

  ::velto::ui::testing::ScriptedCore fake;
  // Every port reply waits (1) or all go out in order (0).
  void hold(int h) const { fake.hold(h != 0); }
  // The timer source and shared state belong to the fixture, so they outlive the models that the
  // test bodies create on the stack.
  frame::ManualTimerSource timers;
  frame::SharedState shared;
  int resets = 0;
};

TEST_F(ReconfigureNotifierTest, ReadsAtOnceThenEveryTwoSecondsButNotWhileBusy) {
  fake.reply_to(fn::reconfigure_readiness, readiness(false, {blocker("dead"), blocker("till_open", "t1")}));
  ReconfigureNotifier model(&timers, nullptr);
  model.set_shared(&shared);
  EXPECT_EQ(reads(), 1);
  EXPECT_FALSE(model.ready());
  ASSERT_EQ(model.blockers().size(), 2);
  EXPECT_EQ(ReconfigureNotifier::blockerKey(model.blockers()[0]), QStringLiteral("blocker-dead-"));
  EXPECT_EQ(ReconfigureNotifier::blockerKey(model.blockers()[1]), QStringLiteral("blocker-till_open-t1"));
  EXPECT_EQ(ReconfigureNotifier::blockerTone(model.blockers()[0]), QStringLiteral("danger"));
  EXPECT_EQ(ReconfigureNotifier::blockerTone(model.blockers()[1]), QStringLiteral("warning"));
  EXPECT_EQ(ReconfigureNotifier::blockerGlyph(model.blockers()[1]), QStringLiteral("lock"));

  // The first tick is due 2000 ms after construction: 1999 ms leaves the count at 1, and one more
  // millisecond makes it 2.
  timers.advance(std::chrono::milliseconds(1999));
  EXPECT_EQ(reads(), 1);
  fake.reply_to(fn::reconfigure_readiness, readiness(true));
  timers.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(reads(), 2);
  EXPECT_TRUE(model.ready());

  // Busy: a start is running; the ticks skip their read.
  hold(1);
  model.start();
  EXPECT_TRUE(model.busy());
  // Four seconds cover two ticks, and both find busy_ set, so the count stays at 2.
  timers.advance(std::chrono::seconds(4));
  EXPECT_EQ(reads(), 2);
  // A push does not start while the start runs.
  model.push();
  EXPECT_EQ(fake.calls().count(fn::reconfigure_push_now), 0);
  hold(0);
  // The device reset is the last step of the start's reply, so waiting for it covers the whole
  // callback.
  ASSERT_TRUE(settle([&] { return resets == 1; }));
}

TEST_F(ReconfigureNotifierTest, APushAnswersTheReadinessAndTicksStillReadMeanwhile) {
  fake.reply_to(fn::reconfigure_readiness, readiness(false, {blocker("pending")}));
  fake.reply_to(fn::reconfigure_push_now, readiness(true));
  ReconfigureNotifier model(&timers, nullptr);
  model.set_shared(&shared);
  hold(1);
  model.push();
  EXPECT_TRUE(model.pushing());
  model.start();  // not ready: nothing starts
  EXPECT_EQ(fake.calls().count(fn::start_reconfigure), 0);
  // The tick checks busy_ and not pushing_, so it reads during the push: one read from set_shared
  // plus one here makes 2. That read still answers not ready, so the readiness expected below can
  // only come from the push's reply.
  timers.advance(std::chrono::seconds(2));
  EXPECT_EQ(reads(), 2);
  hold(0);
  ASSERT_TRUE(settle([&] { return !model.pushing(); }));
  // The reply clears pushing_ and stores the readiness in one callback, so no second wait is
  // needed.
  EXPECT_TRUE(model.ready());

  // A model gone before the answer: nothing is written, nothing fails.
  auto* gone = new ReconfigureNotifier(&timers, nullptr);
  gone->set_shared(&shared);
  hold(1);
  gone->push();
  // Deleted while its push reply is held back: the guard in the callback is then null and the
  // reply is dropped. The advance below also passes the moment when the deleted model's tick would
  // have been due.
  delete gone;
  hold(0);
  QCoreApplication::processEvents();
  timers.advance(std::chrono::seconds(2));
}

TEST_F(ReconfigureNotifierTest, ARefusedStartShowsItsErrorAndReadsAgainAStartedOneResets) {
  fake.reply_to(fn::reconfigure_readiness, readiness(true));
  ReconfigureNotifier model(&timers, nullptr);
  model.set_shared(&shared);
  int started = 0;
  QObject::connect(&model, &ReconfigureNotifier::started, [&] { ++started; });

  const VeltoError blocked = VeltoError::validation(QStringLiteral("reconfigure"), QStringLiteral("a sale waits"));
  fake.reply_to(fn::start_reconfigure, refused(blocked));
  // Scripted after the first read, so the model is still ready when start is called. No time is
  // advanced before the checks, so the second read can only be the one made after the refusal.
  fake.reply_to(fn::reconfigure_readiness, readiness(false, {blocker("pending")}));
  model.start();
  ASSERT_TRUE(settle([&] { return !model.busy(); }));
  EXPECT_EQ(model.error(), core_bridge::UiText::of_error(blocked));
  EXPECT_FALSE(model.ready());
  EXPECT_EQ(reads(), 2);
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(started, 0);

  fake.reply_to(fn::reconfigure_readiness, readiness(true));
  // A tick has to bring ready back to true first, otherwise start would return without calling the
  // core.
  timers.advance(std::chrono::seconds(2));
  // A lone 0 byte is a successful reply without a payload, the same lead byte that readiness
  // writes.
  fake.reply_to(fn::start_reconfigure, QByteArray(1, '\0'));
  model.start();
  ASSERT_TRUE(settle([&] { return resets == 1; }));
  EXPECT_EQ(started, 1);
  // The earlier refusal was cleared when the second start began, not by the tick that read ready
  // again.
  EXPECT_FALSE(model.error());
}

}  // namespace
}  // namespace velto::ui::auth::reconfigure_model_test
