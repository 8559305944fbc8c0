/*
 * Checks the production sleeper and system clock against real time, so the bounds are one-sided
 * and tolerate a slow machine.
 */
#include "base/time/clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace velto {
namespace {

using namespace std::chrono_literals;

TEST(RealSleeperTest, WaitsOnTheMonotonicClock) {
  const Clock& clock = SystemClock::instance();
  RealSleeper sleeper;
  const std::int64_t start = clock.monotonic_nanos();
  EXPECT_TRUE(sleeper.sleep_for(2ms));
  EXPECT_GE(clock.monotonic_nanos() - start, std::chrono::nanoseconds(2ms).count());
  // A negative wait counts as fully passed, hence true.
  EXPECT_TRUE(sleeper.sleep_for(-1s));
}

TEST(RealSleeperTest, StopRequestEndsAnEndlessSleep) {
  RealSleeper sleeper;
  std::stop_source already;
  already.request_stop();
  EXPECT_FALSE(sleeper.sleep_for(1h, already.get_token()));

  bool result = true;
  // The longest possible duration would overflow if added to the current time; the sleeper caps it
  // first.
  std::jthread t([&](std::stop_token stop) { result = sleeper.sleep_for(std::chrono::nanoseconds::max(), stop); });
  // The request may land before or during the sleep; both give false.
  t.request_stop();
  // Joining first makes it valid to read `result`, which the thread writes.
  t.join();
  EXPECT_FALSE(result);
}

TEST(SystemClockTest, WallTimeIsTheSystemTime) {
  const Clock& clock = SystemClock::instance();
  const auto before = std::chrono::system_clock::now();
  const DateTime now = clock.now();
  const auto after = std::chrono::system_clock::now();
  EXPECT_EQ(now.offset_seconds, 0);
  EXPECT_GE(now.unix_nanos(), std::chrono::nanoseconds(before.time_since_epoch()).count());
  EXPECT_LE(now.unix_nanos(), std::chrono::nanoseconds(after.time_since_epoch()).count());
}

}  // namespace
}  // namespace velto
