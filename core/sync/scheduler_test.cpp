#include "core/sync/scheduler.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <thread>

#include "core/core_test_fixture.h"
#include "testing/manual_clock.h"

namespace velto::sync {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;
using testing::ManualSleeper;

// Stands in for the drain and the pull: records when each ran (monotonic seconds) and answers
// the pulls from a script (0 changes once it runs out).
class SyncProbe {
 public:
  explicit SyncProbe(const Clock& clock) : clock_(clock) {}

  // `scheduler` takes the requests a drain makes.
  SyncTasks tasks(Scheduler& scheduler) {
    return SyncTasks{
        [this, &scheduler] {
          bool request = false;
          {
            std::lock_guard lock(m_);
            calls_.push_back("flush@" + now());
            request = std::exchange(request_during_next_flush_, false);
          }
          if (request) scheduler.request_sync_soon();
        },
        [this]() -> Result<std::uint32_t> {
          std::lock_guard lock(m_);
          calls_.push_back("pull@" + now());
          Result<std::uint32_t> r = 0u;
          if (!script_.empty()) {
            r = script_.front();
            script_.pop_front();
          }
          ++pulls_;
          cv_.notify_all();
          return r;
        }};
  }
  void script(std::deque<Result<std::uint32_t>> answers) {
    std::lock_guard lock(m_);
    script_ = std::move(answers);
  }
  void request_during_next_flush() {
    std::lock_guard lock(m_);
    request_during_next_flush_ = true;
  }
  // Waits (in real time, bounded) until `n` pulls have run.
  bool wait_pulls(std::size_t n) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, 10s, [&] { return pulls_ >= n; });
  }
  std::vector<std::string> calls() {
    std::lock_guard lock(m_);
    return calls_;
  }
  // The times of the pulls, in ms.
  std::vector<std::string> pulls() {
    std::vector<std::string> out;
    for (auto& c : calls()) {
      if (c.starts_with("pull@")) out.push_back(c.substr(5));
    }
    return out;
  }

 private:
  std::string now() const { return std::to_string(clock_.monotonic_millis()); }

  const Clock& clock_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> calls_;
  std::deque<Result<std::uint32_t>> script_;
  std::size_t pulls_ = 0;
  bool request_during_next_flush_ = false;
};

class SchedulerTest : public ::testing::Test {
 protected:
  ManualClock clock;
  ManualSleeper sleeper{clock};
  SyncProbe probe{clock};
  std::shared_ptr<Core> core = velto::test::make_test_core(clock, sleeper).value();
  ~SchedulerTest() { velto::test::release_core(core); }

  void SetUp() override {
    core->scheduler().set_sync_tasks(probe.tasks(core->scheduler()));
    sign_in(true);
  }
  // A task that has just drained and pulled may still hold the core for a moment; the core
  // must go on this thread, before the clock, sleeper and probe it uses.
  void TearDown() override { velto::test::release_core(core); }
  void sign_in(bool yes) {
    if (yes) {
      velto::test::sign_in(*core);
    } else {
      velto::test::sign_out(*core);
    }
  }
  // Moves the clock one second at a time for `total`, letting the woken tasks run and sleep
  // again after each step.
  void run_for(std::chrono::seconds total, std::size_t sleeping = 1) {
    for (auto t = 0s; t < total; t += 1s) {
      clock.advance(1s);
      ASSERT_TRUE(sleeper.wait_for_sleepers(sleeping));
    }
  }
};

TEST_F(SchedulerTest, AKickServesEveryRequestOfItsQuarterSecondWithOneDrainAndOnePull) {
  core->scheduler().request_sync_soon();
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  for (int i = 0; i < 9; ++i) {  // nine more within 100 ms
    clock.advance(10ms);
    core->scheduler().request_sync_soon();
  }
  EXPECT_EQ(core->scheduler().requests(), 10u);
  EXPECT_EQ(sleeper.sleepers(), 1u);
  clock.advance(159ms);  // 249 ms after the first request
  EXPECT_TRUE(probe.calls().empty());

  probe.request_during_next_flush();  // a change made while the drain runs
  clock.advance(1ms);
  ASSERT_TRUE(probe.wait_pulls(1));
  EXPECT_EQ(probe.calls(), (std::vector<std::string>{"flush@250", "pull@250"}));
  EXPECT_EQ(core->scheduler().runs(), 1u);

  // ... gets a kick of its own, 250 ms after it was made.
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  clock.advance(250ms);
  ASSERT_TRUE(probe.wait_pulls(2));
  EXPECT_EQ(probe.calls(), (std::vector<std::string>{"flush@250", "pull@250", "flush@500", "pull@500"}));
  EXPECT_EQ(core->scheduler().runs(), 2u);
  EXPECT_EQ(core->scheduler().requests(), 11u);
}

TEST_F(SchedulerTest, NoKickWithoutASessionOrWhilePaused) {
  sign_in(false);
  core->scheduler().request_sync_soon();
  EXPECT_EQ(core->scheduler().requests(), 1u);
  EXPECT_FALSE(core->scheduler().kick_pending());

  sign_in(true);
  core->scheduler().set_paused(true);
  core->scheduler().request_sync_soon();
  core->scheduler().arm_retry_timer(1s);
  core->scheduler().start_sync_loop();
  EXPECT_EQ(core->scheduler().requests(), 2u);
  EXPECT_EQ(core->scheduler().skipped(), 2u);
  EXPECT_TRUE(core->scheduler().loop_wanted());
  EXPECT_FALSE(core->scheduler().loop_running());
  EXPECT_EQ(sleeper.sleepers(), 0u);
}

TEST_F(SchedulerTest, LoopPaceDoublesToAMinuteAndDropsToFiveSecondsAfterAPullThatChangedSomething) {
  probe.script({0u, 0u, 0u, 0u, 0u, 3u, fail(VeltoError::offline("no route")), 0u});
  core->scheduler().start_sync_loop();
  core->scheduler().start_sync_loop();  // one loop only
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  EXPECT_EQ(sleeper.sleepers(), 1u);
  run_for(230s);
  // Waits 5, 10, 20, 40, 60, 60; after the pull that applied 3 changes 5; a failed pull doubles.
  EXPECT_EQ(probe.pulls(),
            (std::vector<std::string>{"5000", "15000", "35000", "75000", "135000", "195000", "200000", "210000",
                                      "230000"}));
  const auto calls = probe.calls();
  for (std::size_t i = 0; i < calls.size(); i += 2) {
    EXPECT_EQ(calls[i], "flush@" + calls[i + 1].substr(5));  // each run drains, then pulls
  }
  EXPECT_EQ(core->scheduler().runs(), 9u);
}

TEST_F(SchedulerTest, LoopSkipsWhileTheRealtimeStreamIsFresh) {
  clock.advance(100s);
  core->scheduler().set_realtime_connected(true);
  core->scheduler().set_last_realtime_event(realtime_stamp_now(clock));  // an event now (t = 100 s)
  probe.script({0u, 1u});
  core->scheduler().start_sync_loop();
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  run_for(120s);
  EXPECT_TRUE(probe.calls().empty());  // ticks every 5 s, the last one at 120.000 s of age
  run_for(80s);
  // At 125 s of age the stream counts as quiet: a run, then a minute's wait (no changes), then
  // 5 s after the pull that applied one, where the still quiet stream sets a minute again.
  EXPECT_EQ(probe.pulls(), (std::vector<std::string>{"225000", "285000", "290000"}));

  // A new event: quiet again until it is 120 s old.
  core->scheduler().set_last_realtime_event(realtime_stamp_now(clock));
  run_for(120s);
  EXPECT_EQ(probe.pulls().size(), 3u);
}

TEST_F(SchedulerTest, LoopEndsAtItsNextTickAfterSignOutAndStartsAgainLater) {
  core->scheduler().start_sync_loop();
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  sign_in(false);
  clock.advance(5s);
  for (int i = 0; i < 5000 && core->scheduler().loop_running(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(core->scheduler().loop_running());
  EXPECT_TRUE(probe.calls().empty());

  sign_in(true);
  core->scheduler().start_sync_loop();
  EXPECT_TRUE(core->scheduler().loop_running());
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  clock.advance(5s);
  ASSERT_TRUE(probe.wait_pulls(1));
}

TEST_F(SchedulerTest, RetryTimerKicksAfterItsDelayAndEndsQuietlyWithTheCore) {
  core->scheduler().arm_retry_timer(2s);
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  clock.advance(2s);                          // the timer requests a kick ...
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));  // ... which waits its 250 ms
  clock.advance(250ms);
  ASSERT_TRUE(probe.wait_pulls(1));
  EXPECT_EQ(probe.pulls(), (std::vector<std::string>{"2250"}));

  core->scheduler().arm_retry_timer(2s);
  core->scheduler().request_sync_soon();
  ASSERT_TRUE(sleeper.wait_for_sleepers(2));
  // The first kick's run may still hold the core while it finishes after its pull: the release
  // waits for it, so what ends here is the core, its waiting tasks without running.
  velto::test::release_core(core);
  EXPECT_EQ(sleeper.sleepers(), 0u);
  clock.advance(3s);
  EXPECT_EQ(probe.pulls().size(), 1u);
}

}  // namespace
}  // namespace velto::sync
