/*
 * Keeps wall and monotonic time as plain counters and parks sleepers on the clock's one condition
 * variable. sleep_for registers a waiter, advance marks the due ones and takes them off the list,
 * and the wait functions watch that same list, all under the clock's mutex.
 */
#include "testing/manual_clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace velto::testing {
namespace {

[[noreturn]] void misuse(const char* what) {
  std::fprintf(stderr, "ManualClock misuse: %s\n", what);
  std::abort();
}

}  // namespace

ManualClock::ManualClock(std::int64_t start_unix_nanos) : wall_(start_unix_nanos) {}

ManualClock::ManualClock(const DateTime& start) : wall_(start.unix_nanos()) {}

std::int64_t ManualClock::now_unix_nanos() const {
  std::lock_guard lock(mutex_);
  return wall_;
}

std::int64_t ManualClock::monotonic_nanos() const {
  std::lock_guard lock(mutex_);
  return monotonic_;
}

void ManualClock::advance(std::chrono::nanoseconds d) {
  if (d.count() < 0) misuse("advance by a negative duration");
  {
    std::lock_guard lock(mutex_);
    if (__builtin_add_overflow(monotonic_, d.count(), &monotonic_) || __builtin_add_overflow(wall_, d.count(), &wall_)) {
      misuse("advance past the end of time");
    }
    // Taking the woken off the list here, not when they run, keeps sleeper counts exact.
    std::erase_if(waiters_, [&](Waiter* w) {
      // A deadline equal to the new time is due: a sleep of 10 begun at 5 ends at 15, and an
      // advance from 5 by 10 wakes it.
      if (w->deadline > monotonic_) return false;
      w->due = true;
      return true;
    });
  }
  changed_.notify_all();
}

void ManualClock::set_wall(std::int64_t unix_nanos) {
  std::lock_guard lock(mutex_);
  wall_ = unix_nanos;
}

bool ManualSleeper::sleep_for(std::chrono::nanoseconds d, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  if (d.count() <= 0) return true;
  std::unique_lock lock(clock_.mutex_);
  // Lives on this thread's stack while the list holds its address, so it must be off the list
  // before the return.
  ManualClock::Waiter waiter{0, this};
  // A sleep too long for the counter gets the largest deadline instead of a wrapped, negative one
  // that the next advance would find due.
  if (__builtin_add_overflow(clock_.monotonic_, d.count(), &waiter.deadline)) {
    waiter.deadline = std::numeric_limits<std::int64_t>::max();
  }
  clock_.waiters_.push_back(&waiter);
  clock_.changed_.notify_all();
  clock_.changed_.wait(lock, stop, [&] { return waiter.due; });
  // Only a stop gets here with `due` still false; otherwise advance has already removed the entry.
  if (!waiter.due) std::erase(clock_.waiters_, &waiter);
  clock_.changed_.notify_all();
  return waiter.due && !stop.stop_requested();
}

// The caller must hold clock_.mutex_. Waiters of other sleepers on the same clock are left out.
std::size_t ManualSleeper::count_locked() const {
  return static_cast<std::size_t>(
      std::count_if(clock_.waiters_.begin(), clock_.waiters_.end(), [&](const auto* w) { return w->owner == this; }));
}

bool ManualSleeper::wait_for_sleepers(std::size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock lock(clock_.mutex_);
  return clock_.changed_.wait_for(lock, timeout, [&] { return count_locked() >= n; });
}

bool ManualSleeper::wait_for_sleeper_due(std::int64_t deadline, std::chrono::milliseconds timeout) {
  std::unique_lock lock(clock_.mutex_);
  return clock_.changed_.wait_for(lock, timeout, [&] {
    return std::ranges::any_of(clock_.waiters_, [&](const auto* w) { return w->owner == this && w->deadline == deadline; });
  });
}

std::size_t ManualSleeper::sleepers() const {
  std::lock_guard lock(clock_.mutex_);
  return count_locked();
}

}  // namespace velto::testing
