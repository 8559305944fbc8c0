// Clock and Sleeper: the only way Velto code learns the time or waits.
//
// Code takes a `Clock&` (wall time for records, monotonic time for intervals and
// deadlines) and a `Sleeper&` for waits, so tests drive time by hand
// (testing/manual_clock.h). SystemClock and RealSleeper are the production ones.
// Implementations are thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>

#include "base/time/datetime.h"

namespace velto {

class Clock {
 public:
  virtual ~Clock();
  // Wall time: nanoseconds since 1970-01-01T00:00:00Z. May step backwards or forwards.
  virtual std::int64_t now_unix_nanos() const = 0;
  // Monotonic time: nanoseconds since an unspecified start; never decreases.
  virtual std::int64_t monotonic_nanos() const = 0;

  std::int64_t now_unix_millis() const;
  std::int64_t monotonic_millis() const;
  // Wall time now, in UTC.
  DateTime now() const;
};

class SystemClock final : public Clock {
 public:
  static SystemClock& instance();
  std::int64_t now_unix_nanos() const override;
  std::int64_t monotonic_nanos() const override;

 private:
  SystemClock() = default;
};

class Sleeper {
 public:
  virtual ~Sleeper();
  // Waits `d` on the monotonic clock. Returns true when the whole wait passed, false at
  // once when `stop` is or becomes requested. A zero or negative `d` returns at once.
  virtual bool sleep_for(std::chrono::nanoseconds d, std::stop_token stop = {}) = 0;
};

// Waits on a condition variable that a stop request interrupts.
class RealSleeper final : public Sleeper {
 public:
  bool sleep_for(std::chrono::nanoseconds d, std::stop_token stop = {}) override;
};

}  // namespace velto
