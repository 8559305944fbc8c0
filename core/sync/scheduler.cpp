#include "core/sync/scheduler.h"

#include <algorithm>

#include "core/session/session.h"

namespace velto::sync {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kKickDelay{250};
constexpr seconds kLoopFastest{5};
constexpr seconds kLoopSlowest{60};
// A realtime event younger than this keeps the terminal current without a periodic run.
constexpr std::uint64_t kRealtimeFreshMs = 120'001;

Result<std::uint32_t> drain_and_pull_once(const SyncTasks& tasks) {
  tasks.flush_outbox();
  return tasks.pull_sync_with_status();
}

}  // namespace

std::uint64_t realtime_stamp_now(const Clock& clock) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(clock.monotonic_millis(), 0)) + 1;
}

void Scheduler::bind(Host host) { host_ = std::move(host); }

void Scheduler::set_sync_tasks(SyncTasks tasks) {
  std::lock_guard lock(tasks_mutex_);
  tasks_ = std::move(tasks);
}

SyncTasks Scheduler::sync_tasks() const {
  SyncTasks t;
  {
    std::lock_guard lock(tasks_mutex_);
    t = tasks_;
  }
  if (!t.flush_outbox) t.flush_outbox = [] {};
  if (!t.pull_sync_with_status) t.pull_sync_with_status = []() -> Result<std::uint32_t> { return 0u; };
  return t;
}

bool Scheduler::signed_in() const { return host_.session != nullptr && host_.session->is_signed_in(); }

void Scheduler::request_sync_soon() {
  requests_.fetch_add(1);
  pull_gate_.request();
  if (!signed_in()) return;
  if (paused_.load()) {
    skipped_.fetch_add(1);
    return;
  }
  if (kick_pending_.exchange(true)) return;
  if (host_.tasks == nullptr || !host_.tasks->spawn("velto-sync-kick", [this](std::stop_token stop) { kick_task(stop); })) {
    kick_pending_.store(false);
  }
}

void Scheduler::arm_retry_timer(std::chrono::nanoseconds delay) {
  if (paused_.load()) {
    skipped_.fetch_add(1);
    return;
  }
  if (host_.tasks != nullptr) {
    (void)host_.tasks->spawn("velto-sync-retry", [this, delay](std::stop_token stop) { kick_after(delay, stop); });
  }
}

void Scheduler::start_sync_loop() {
  if (paused_.load()) {
    loop_wanted_.store(true);
    return;
  }
  if (loop_running_.exchange(true)) return;
  if (host_.tasks == nullptr || !host_.tasks->spawn("velto-sync-loop", [this](std::stop_token stop) { periodic_loop(stop); })) {
    loop_running_.store(false);
  }
}

// The task bodies copy what they need of the host before waiting: after a wait, `this` may be
// touched only once the owner is held again.

void Scheduler::kick_task(std::stop_token stop) {
  const std::weak_ptr<const void> owner = host_.owner;
  Sleeper& sleeper = *host_.sleeper;
  // Requests made during this wait share the run below.
  if (!sleeper.sleep_for(kKickDelay, stop)) return;
  const auto alive = owner.lock();
  if (!alive) return;
  // Cleared before the drain: a change made while it runs schedules the next kick.
  kick_pending_.store(false);
  runs_.fetch_add(1);
  (void)drain_and_pull_once(sync_tasks());
}

void Scheduler::kick_after(std::chrono::nanoseconds delay, std::stop_token stop) {
  const std::weak_ptr<const void> owner = host_.owner;
  if (!host_.sleeper->sleep_for(delay, stop)) return;
  if (const auto alive = owner.lock()) request_sync_soon();
}

void Scheduler::periodic_loop(std::stop_token stop) {
  const std::weak_ptr<const void> owner = host_.owner;
  Sleeper& sleeper = *host_.sleeper;
  seconds interval = kLoopFastest;
  for (;;) {
    if (!sleeper.sleep_for(interval, stop)) return;
    const auto alive = owner.lock();
    if (!alive) return;
    if (!signed_in()) {
      loop_running_.store(false);
      return;
    }
    const bool connected = realtime_connected_.load();
    const std::uint64_t last_event = last_realtime_event_.load();
    if (connected && last_event != 0) {
      const std::uint64_t now = realtime_stamp_now(*host_.clock) - 1;
      const std::uint64_t age = now + 1 > last_event ? now + 1 - last_event : 0;
      if (age < kRealtimeFreshMs) {
        interval = kLoopFastest;  // the stream keeps the terminal current
        continue;
      }
    }
    if (connected) interval = kLoopSlowest;
    runs_.fetch_add(1);
    pull_gate_.request();
    const seconds remembered = interval;
    const Result<std::uint32_t> pulled = drain_and_pull_once(sync_tasks());
    interval = pulled && *pulled > 0 ? kLoopFastest
                                     : std::clamp(remembered * 2, seconds(kLoopFastest), seconds(kLoopSlowest));
    // `alive` is released here, before the next wait.
  }
}

}  // namespace velto::sync
