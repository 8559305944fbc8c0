// Computing a failed load again by itself: after 200 ms, doubling each time up to 6,400 ms, at most
// ten times (200, 400, 800, 1,600, 3,200, then 6,400 five times: 38.2 s in all). An owner may start
// the series from another first wait (the boot's setting, boot.h); the doubling and the cap of 32
// times the first stay. While a retry is pending the owner reads as loading and keeps its last value
// or error.
//
// The owner decides what is retried: a failure of the load itself is; a programming error (a bad
// argument, a bridge fault that says the call was wrong) or a failure passed on from another load
// is not, and is shown at once. The count belongs to the owner's live instance: a new try started
// from outside (a retry button) counts on from where the series stands, so once ten retries were
// made a failure shows at once.
//
//   Recompute recompute_{timers, this};
//   if (!recompute_.schedule([this] { load(); })) show_error(failure);
//
// GUI thread only; nothing fires after the owner is gone.
#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>

#include "frame/timer_source.h"

namespace velto::ui::frame {

inline constexpr int kMaxRecomputes = 10;
inline constexpr std::chrono::milliseconds kFirstRecomputeWait{200};

// The wait before retry number `retries_made` + 1 of a series that starts with `first`.
std::chrono::milliseconds recompute_delay(int retries_made, std::chrono::milliseconds first = kFirstRecomputeWait);

class Recompute {
 public:
  Recompute(TimerSource& timers, QObject* owner, std::chrono::milliseconds first = kFirstRecomputeWait)
      : timers_(timers), owner_(owner), first_(first) {}
  ~Recompute() { cancel(); }
  Recompute(const Recompute&) = delete;
  Recompute& operator=(const Recompute&) = delete;

  // Runs `again` after the next wait and counts the retry; false (nothing scheduled) once ten were
  // made. A retry already pending is replaced.
  bool schedule(std::function<void()> again);
  bool pending() const { return pending_ != 0; }
  int retries_made() const { return retries_made_; }
  // Drops a pending retry (it does not count back).
  void cancel();

 private:
  TimerSource& timers_;
  QObject* owner_;
  std::chrono::milliseconds first_;
  int retries_made_ = 0;
  std::uint64_t pending_ = 0;
};

}  // namespace velto::ui::frame
