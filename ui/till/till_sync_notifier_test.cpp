// The till-open sync strip on the scripted fake core: when the sell header shows it, its texts,
// the one retry, and the timer that hides a finished run after its minute.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "frame/providers.h"
#include "frame/timer_source.h"
#include "scripted_core.h"
#include "till/till_sync_notifier.h"

namespace velto::ui::till {
namespace till_sync_model_test {

using core_bridge::TillOpenSyncView;

// Without `started` the status has no run, which is what keeps the strip hidden whatever the
// state. Reason and pending count are left for the test to set.
TillOpenSyncView status(const char* state, std::optional<QString> finished = std::nullopt, bool started = true) {
  TillOpenSyncView s;
  s.state = QString::fromLatin1(state);
  if (started) s.run_started = QStringLiteral("t1");
  s.finished_at = std::move(finished);
  return s;
}

// The fixed present that the stamps below are measured against.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00Z"), Qt::ISODate);

TEST(TillSyncRules, TheHeaderShowsARunUntilAMinuteAfterItFinished) {
  // The rows sit on both sides of the limit: 09:59:00 is exactly 60,000 ms back and hides, while
  // 09:59:00.500123 is cut to .500, is 59,500 ms back and shows. 11:59:30+02:00 is 09:59:30 in
  // UTC, so 30 s back.
  struct Case {
    const char* name;
    TillOpenSyncView status;
    bool shows;
  } cases[] = {
      {"no run on till open", status("running", std::nullopt, false), false},
      {"running", status("running"), true},
      {"stale", status("stale", QStringLiteral("2026-03-01T09:00:00Z")), true},
      {"done 59 s ago", status("done", QStringLiteral("2026-03-01T09:59:01Z")), true},
      {"done 60 s ago", status("done", QStringLiteral("2026-03-01T09:59:00Z")), false},
      {"done 59.5 s ago in microseconds", status("done", QStringLiteral("2026-03-01T09:59:00.500123Z")), true},
      {"done in an offset", status("done", QStringLiteral("2026-03-01T11:59:30+02:00")), true},
      {"done in the future", status("done", QStringLiteral("2026-03-01T10:05:00Z")), true},
      {"done with junk", status("done", QStringLiteral("yesterday")), false},
      {"done without a stamp", status("done"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(till_sync_shows_in_header(c.status, kNow), c.shows) << c.name;

  TillOpenSyncView offline = status("stale");
  offline.reason = QStringLiteral("offline");
  TillOpenSyncView checksum = status("stale");
  checksum.reason = QStringLiteral("checksum_mismatch");
  TillOpenSyncView other = status("stale");
  other.reason = QStringLiteral("server");
  EXPECT_EQ(till_sync_text_key(offline, false), QStringLiteral("sync.stale_offline"));
  EXPECT_EQ(till_sync_text_key(checksum, false), QStringLiteral("sync.stale_checksum"));
  EXPECT_EQ(till_sync_text_key(other, false), QStringLiteral("sync.stale_error"));
  // The same stale status as the line before: the retry flag wins over the state and its reason.
  EXPECT_EQ(till_sync_text_key(other, true), QStringLiteral("sync.running"));
  // A state the rules do not know falls through to the done text.
  EXPECT_EQ(till_sync_text_key(status("odd"), false), QStringLiteral("sync.done"));
}

class TillSyncNotifierTest : public ::testing::Test {
 protected:
  // The core and the bridge are shared by the whole process, so they are reset before a test as
  // well as after it; nothing a former test scripted carries over.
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
  // Several rounds, because the first read is deferred and a handled event may queue another. The
  // fixed count ends even if events keep coming.
  static void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::SharedState shared;
  // Moves only when a test advances it. As a fixture member it outlives the notifier on the test's
  // stack, which keeps a plain pointer to it.
  frame::ManualTimerSource timers;
};

TEST_F(TillSyncNotifierTest, AFinishedRunLeavesTheHeaderWhenItsMinuteIsOverAndNotBefore) {
  QDateTime now = kNow;
  scripted.answer(core_bridge::fn::sync_on_till_open_status, status("done", QStringLiteral("2026-03-01T09:59:30Z")));
  // Captures `now` by reference, so later changes to the variable are what the notifier reads as
  // the time.
  TillSyncNotifier sync(core, &shared, &timers, [&] { return now; });
  settle();
  EXPECT_TRUE(sync.shows_in_header());
  // 30 s of the minute are used up, so 30,000 ms are left and this stops 1 ms short. The clock
  // moves before the timers, since the callback that fires asks it whether the strip still shows.
  now = now.addMSecs(29'999);
  timers.advance(std::chrono::milliseconds(29'999));
  EXPECT_TRUE(sync.shows_in_header());
  now = now.addMSecs(1);
  timers.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(sync.shows_in_header());
  // Once hidden, rearm_header returns before starting another timer.
  EXPECT_EQ(timers.pending(), 0);
}

TEST_F(TillSyncNotifierTest, TwoRetriesRunOneSyncAndTheStaleTextCarriesItsStamp) {
  TillOpenSyncView stale = status("stale");
  stale.reason = QStringLiteral("offline");
  stale.pending_count = 3;
  scripted.answer(core_bridge::fn::sync_on_till_open_status, stale);
  // Holds the reply back, so the second retry comes while the first is still in flight.
  scripted.late(core_bridge::fn::sync_now);
  TillSyncNotifier sync(core, &shared, &timers, [] { return kNow; });
  settle();
  EXPECT_TRUE(sync.stale());
  EXPECT_EQ(sync.tone(), QStringLiteral("warning"));
  // No stamp at all: a dash in place of the time; the waiting count as a left-to-right run.
  scripted.answer(core_bridge::fn::tr, QStringLiteral("at {time}, {count}"));
  // The core answers this one text for any key. text() fills in only {time} and pending_text()
  // only {count}, so the other placeholder stays in each.
  EXPECT_EQ(sync.text(), QStringLiteral("at \u2014, {count}"));
  EXPECT_EQ(sync.pending_text(), QStringLiteral("at {time}, \u20663\u2069"));
  sync.retry();
  sync.retry();
  EXPECT_TRUE(sync.running());
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::sync_now), 1);
  for (int call : scripted.pending()) scripted.release(call);
  scripted.late(core_bridge::fn::sync_now, false);
  settle();
  EXPECT_FALSE(sync.retrying());
  // The retry's read got the same scripted stale status, so the warning is back once the retry is
  // over.
  EXPECT_TRUE(sync.stale());

  // A read that fails keeps the status before.
  scripted.reply_to(core_bridge::fn::sync_on_till_open_status, QByteArray());
  shared.ticks()->sync()->bump();
  EXPECT_TRUE(sync.has_status());
  EXPECT_TRUE(sync.stale());
}

}  // namespace till_sync_model_test
}  // namespace velto::ui::till
