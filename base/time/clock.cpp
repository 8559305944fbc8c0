#include "base/time/clock.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "base/time/civil.h"

namespace velto {

using civil::floor_div;

Clock::~Clock() = default;

std::int64_t Clock::now_unix_millis() const { return floor_div(now_unix_nanos(), 1'000'000); }

std::int64_t Clock::monotonic_millis() const { return floor_div(monotonic_nanos(), 1'000'000); }

DateTime Clock::now() const { return DateTime::from_unix_nanos(now_unix_nanos()); }

SystemClock& SystemClock::instance() {
  // Never destroyed: threads that outlive main (a core the host never released) still read it.
  static SystemClock* clock = new SystemClock;
  return *clock;
}

std::int64_t SystemClock::now_unix_nanos() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t SystemClock::monotonic_nanos() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Sleeper::~Sleeper() = default;

bool RealSleeper::sleep_for(std::chrono::nanoseconds d, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  if (d <= std::chrono::nanoseconds::zero()) return true;
  // A century stands for "forever" and keeps the deadline from overflowing.
  constexpr std::chrono::nanoseconds kLongest = std::chrono::hours(24 * 365 * 100);
  const auto deadline = std::chrono::steady_clock::now() + std::min(d, kLongest);
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  // Nothing notifies but the stop request, so this returns at the deadline or on stop.
  woken.wait_until(lock, stop, deadline, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace velto
