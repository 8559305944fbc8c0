// ManualClock and ManualSleeper: time that a test moves by hand.
//
// The clock starts at a chosen wall time (2024-07-15T09:00:00Z unless told) and at monotonic
// zero. `advance` moves both and wakes every sleeper whose deadline it reached; `set_wall`
// steps only the wall time, to check that code measures intervals on the monotonic clock.
// A ManualSleeper blocks its callers until the clock's monotonic time reaches their deadline
// or their stop token is requested; `wait_for_sleepers` lets a test wait until its threads are
// asleep, so tests need neither races nor real sleeps. Everything here is thread-safe.
// Misuse that would make a test meaningless (moving the clock backwards, overflowing it) aborts.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <vector>

#include "base/time/clock.h"
#include "base/time/datetime.h"

namespace velto::testing {

// 2024-07-15T09:00:00Z.
inline constexpr std::int64_t kManualClockStartUnixNanos = 1'721'034'000'000'000'000;

class ManualSleeper;

class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t start_unix_nanos = kManualClockStartUnixNanos);
  explicit ManualClock(const DateTime& start);
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  std::int64_t now_unix_nanos() const override;
  std::int64_t monotonic_nanos() const override;

  // Moves wall and monotonic time forward by `d` (not negative) and wakes the sleepers due.
  void advance(std::chrono::nanoseconds d);
  // Steps the wall time alone to `unix_nanos`, forward or back. Sleepers are not affected.
  void set_wall(std::int64_t unix_nanos);

 private:
  friend class ManualSleeper;
  struct Waiter {
    std::int64_t deadline;  // monotonic nanoseconds
    const ManualSleeper* owner;
    bool due = false;
  };

  mutable std::mutex mutex_;
  std::condition_variable_any changed_;  // a sleeper arrived or left, or time moved
  std::int64_t wall_;
  std::int64_t monotonic_ = 0;
  std::vector<Waiter*> waiters_;  // sleepers whose deadline is not reached
};

class ManualSleeper final : public Sleeper {
 public:
  explicit ManualSleeper(ManualClock& clock) : clock_(clock) {}

  // Blocks until the clock's monotonic time reaches now + `d`, or `stop` is requested.
  bool sleep_for(std::chrono::nanoseconds d, std::stop_token stop = {}) override;

  // Blocks until at least `n` threads are asleep in this sleeper. A clock `advance` takes the
  // threads it wakes off the count at once, so a test can wait for their next sleep at once.
  // Returns false when that has not happened within `timeout` of real time.
  bool wait_for_sleepers(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Blocks until a thread is asleep in this sleeper until exactly the monotonic time `deadline`:
  // the one sleep a test means, where other threads may sleep and wake in the same sleeper.
  bool wait_for_sleeper_due(std::int64_t deadline, std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Threads asleep in this sleeper now.
  std::size_t sleepers() const;

 private:
  std::size_t count_locked() const;
  ManualClock& clock_;
};

}  // namespace velto::testing
