#include "testing/manual_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace velto::testing {
namespace {

using namespace std::chrono_literals;

TEST(ManualClockTest, AdvanceMovesBothClocksAndSetWallOnlyTheWallClock) {
  ManualClock clock;
  EXPECT_EQ(clock.now().to_rfc3339(), "2024-07-15T09:00:00Z");
  EXPECT_EQ(clock.monotonic_nanos(), 0);

  clock.advance(1500ms);
  EXPECT_EQ(clock.now().to_rfc3339(), "2024-07-15T09:00:01.500Z");
  EXPECT_EQ(clock.monotonic_millis(), 1500);

  clock.set_wall(clock.now_unix_nanos() - std::chrono::nanoseconds(1h).count());
  EXPECT_EQ(clock.now().to_rfc3339(), "2024-07-15T08:00:01.500Z");
  EXPECT_EQ(clock.monotonic_millis(), 1500);

  clock.set_wall(-1);  // millisecond views round down, also before 1970
  EXPECT_EQ(clock.now_unix_millis(), -1);
  EXPECT_EQ(clock.now().to_rfc3339(), "1969-12-31T23:59:59.999999999Z");

  ManualClock from_date(*DateTime::parse_rfc3339("2030-01-01T00:00:00+02:00"));
  EXPECT_EQ(from_date.now().to_rfc3339(), "2029-12-31T22:00:00Z");
}

// A thread that sleeps in a ManualSleeper, with its result once it returns.
struct SleepingThread {
  std::atomic<bool> done{false};
  std::optional<bool> result;
  std::jthread thread;

  SleepingThread(ManualSleeper& sleeper, std::chrono::nanoseconds d)
      : thread([this, &sleeper, d](std::stop_token stop) {
          result = sleeper.sleep_for(d, stop);
          done = true;
        }) {}
  bool finish() {
    thread.join();
    return result.value();
  }
};

TEST(ManualClockTest, SleeperWakesOnlyWhenTheMonotonicTimeIsDue) {
  ManualClock clock;
  ManualSleeper sleeper(clock);
  SleepingThread t(sleeper, 5s);
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));

  clock.advance(4999ms);
  EXPECT_EQ(sleeper.sleepers(), 1u);
  EXPECT_FALSE(t.done);

  clock.advance(1ms);
  EXPECT_EQ(sleeper.sleepers(), 0u);  // off the count at once, before the thread runs
  EXPECT_TRUE(t.finish());
}

TEST(ManualClockTest, WallClockStepsDoNotMoveSleeps) {
  ManualClock clock;
  ManualSleeper sleeper(clock);
  SleepingThread t(sleeper, 5s);
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));

  clock.set_wall(clock.now_unix_nanos() + std::chrono::nanoseconds(24h).count());
  clock.set_wall(clock.now_unix_nanos() - std::chrono::nanoseconds(48h).count());
  EXPECT_EQ(sleeper.sleepers(), 1u);
  EXPECT_FALSE(t.done);

  clock.advance(5s);
  EXPECT_TRUE(t.finish());
}

TEST(ManualClockTest, StopRequestWakesASleeperEarly) {
  ManualClock clock;
  ManualSleeper sleeper(clock);
  SleepingThread t(sleeper, 5s);
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));

  t.thread.request_stop();
  EXPECT_FALSE(t.finish());
  EXPECT_EQ(sleeper.sleepers(), 0u);
  EXPECT_EQ(clock.monotonic_nanos(), 0);

  std::stop_source already;
  already.request_stop();
  EXPECT_FALSE(sleeper.sleep_for(1s, already.get_token()));
  EXPECT_TRUE(sleeper.sleep_for(0s));
}

TEST(ManualClockTest, SleepersWakeInDeadlineOrderAndCanSleepAgain) {
  ManualClock clock;
  ManualSleeper sleeper(clock);
  ManualSleeper other(clock);
  SleepingThread short_sleep(sleeper, 1s);
  SleepingThread long_sleep(sleeper, 3s);
  SleepingThread other_sleep(other, std::chrono::nanoseconds::max());  // never due; ends by stop
  ASSERT_TRUE(sleeper.wait_for_sleepers(2));
  ASSERT_TRUE(other.wait_for_sleepers(1));
  EXPECT_EQ(sleeper.sleepers(), 2u);

  clock.advance(2s);
  EXPECT_EQ(sleeper.sleepers(), 1u);
  EXPECT_TRUE(short_sleep.finish());
  EXPECT_FALSE(long_sleep.done);

  // A loop that sleeps again is counted again as soon as it is back.
  std::atomic<int> rounds{0};
  std::jthread ticker([&](std::stop_token stop) {
    while (sleeper.sleep_for(1s, stop)) ++rounds;
  });
  ASSERT_TRUE(sleeper.wait_for_sleepers(2));  // the long sleep and the ticker, both due at 3 s
  clock.advance(1s);
  EXPECT_TRUE(long_sleep.finish());
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(sleeper.wait_for_sleepers(1));
    clock.advance(1s);
  }
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  EXPECT_EQ(rounds, 3);
  ticker.request_stop();
  ticker.join();

  EXPECT_EQ(other.sleepers(), 1u);
  other_sleep.thread.request_stop();
  EXPECT_FALSE(other_sleep.finish());
}

TEST(ManualClockTest, WaitForSleepersGivesUpAfterItsTimeout) {
  ManualClock clock;
  ManualSleeper sleeper(clock);
  EXPECT_FALSE(sleeper.wait_for_sleepers(1, 2ms));
  EXPECT_TRUE(sleeper.wait_for_sleepers(0, 2ms));
}

}  // namespace
}  // namespace velto::testing
