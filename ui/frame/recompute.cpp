/*
 * Runs a retry series on the owner's timer source, holding at most one pending timer at a time.
 */
#include "frame/recompute.h"

#include <algorithm>
#include <utility>

namespace velto::ui::frame {

std::chrono::milliseconds recompute_delay(int retries_made, std::chrono::milliseconds first) {
  const int doublings = std::clamp(retries_made, 0, 5);  // 200 << 5 = 6,400: the cap
  return std::chrono::milliseconds(first.count() << doublings);
}

bool Recompute::schedule(std::function<void()> again) {
  if (retries_made_ >= kMaxRecomputes) return false;
  cancel();
  const auto delay = recompute_delay(retries_made_, first_);
  ++retries_made_;
  pending_ = timers_.start(owner_, delay, [this, again = std::move(again)] {
    // Cleared before `again` runs, because `again` may schedule the next retry and its new timer
    // id must not be overwritten afterwards.
    pending_ = 0;
    again();
  });
  return true;
}

void Recompute::cancel() {
  if (pending_ == 0) return;
  timers_.cancel(pending_);
  pending_ = 0;
}

}  // namespace velto::ui::frame
