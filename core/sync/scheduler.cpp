#include "core/sync/scheduler.h"

#include <algorithm>

#include "core/core.h"

namespace velto {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kKickDelay{250};
constexpr seconds kLoopFastest{5};
constexpr seconds kLoopSlowest{60};
// A realtime event younger than this keeps the terminal current without a periodic run.
constexpr std::uint64_t kRealtimeFreshMs = 120'001;

void drain_and_pull_once(Core& core, const SyncTasks& tasks, Result<std::uint32_t>* pulled) {
  tasks.flush_outbox(core);
  Result<std::uint32_t> r = tasks.pull_sync_with_status(core);
  if (pulled != nullptr) *pulled = std::move(r);
}

}  // namespace

void SchedulerState::set_sync_tasks(SyncTasks tasks) {
  std::lock_guard lock(tasks_mutex_);
  tasks_ = std::move(tasks);
}

SyncTasks SchedulerState::sync_tasks() const {
  SyncTasks t;
  {
    std::lock_guard lock(tasks_mutex_);
    t = tasks_;
  }
  if (!t.flush_outbox) t.flush_outbox = [](Core&) {};
  if (!t.pull_sync_with_status) t.pull_sync_with_status = [](Core&) -> Result<std::uint32_t> { return 0u; };
  return t;
}

std::uint64_t realtime_stamp_now(const Clock& clock) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(clock.monotonic_millis(), 0)) + 1;
}

void request_sync_soon(Core& core) {
  auto& s = core.scheduler;
  s.requests.fetch_add(1);
  if (!core.is_signed_in()) return;
  if (s.paused.load()) {
    s.skipped.fetch_add(1);
    return;
  }
  if (s.kick_pending.exchange(true)) return;
  std::weak_ptr<Core> weak = core.self_ref();
  Sleeper& sleeper = core.sleeper();
  if (!core.spawn_task("velto-sync-kick",
                       [weak, &sleeper](std::stop_token stop) { sync_kick_task(weak, sleeper, stop); })) {
    s.kick_pending.store(false);
  }
}

void arm_retry_timer(Core& core, std::chrono::nanoseconds delay) {
  if (core.scheduler.paused.load()) {
    core.scheduler.skipped.fetch_add(1);
    return;
  }
  std::weak_ptr<Core> weak = core.self_ref();
  Sleeper& sleeper = core.sleeper();
  (void)core.spawn_task("velto-sync-retry", [weak, &sleeper, delay](std::stop_token stop) {
    sync_kick_loop(weak, sleeper, delay, stop);
  });
}

void start_sync_loop(Core& core) {
  auto& s = core.scheduler;
  if (s.paused.load()) {
    s.loop_wanted.store(true);
    return;
  }
  if (s.loop_running.exchange(true)) return;
  std::weak_ptr<Core> weak = core.self_ref();
  Sleeper& sleeper = core.sleeper();
  if (!core.spawn_task("velto-sync-loop",
                       [weak, &sleeper](std::stop_token stop) { periodic_sync_loop(weak, sleeper, stop); })) {
    s.loop_running.store(false);
  }
}

void sync_kick_task(const std::weak_ptr<Core>& weak, Sleeper& sleeper, std::stop_token stop) {
  // Requests made during this wait share the run below.
  if (!sleeper.sleep_for(kKickDelay, stop)) return;
  const std::shared_ptr<Core> core = weak.lock();
  if (!core) return;
  // Cleared before the drain: a change made while it runs schedules the next kick.
  core->scheduler.kick_pending.store(false);
  core->scheduler.runs.fetch_add(1);
  drain_and_pull_once(*core, core->scheduler.sync_tasks(), nullptr);
}

void sync_kick_loop(const std::weak_ptr<Core>& weak, Sleeper& sleeper, std::chrono::nanoseconds delay,
                    std::stop_token stop) {
  if (!sleeper.sleep_for(delay, stop)) return;
  if (const std::shared_ptr<Core> core = weak.lock()) request_sync_soon(*core);
}

void periodic_sync_loop(const std::weak_ptr<Core>& weak, Sleeper& sleeper, std::stop_token stop) {
  seconds interval = kLoopFastest;
  for (;;) {
    if (!sleeper.sleep_for(interval, stop)) return;
    const std::shared_ptr<Core> core = weak.lock();
    if (!core) return;
    auto& s = core->scheduler;
    if (!core->is_signed_in()) {
      s.loop_running.store(false);
      return;
    }
    const bool connected = s.realtime_connected.load();
    const std::uint64_t last_event = s.last_realtime_event.load();
    if (connected && last_event != 0) {
      const std::uint64_t now = realtime_stamp_now(core->clock()) - 1;
      const std::uint64_t age = now + 1 > last_event ? now + 1 - last_event : 0;
      if (age < kRealtimeFreshMs) {
        interval = kLoopFastest;  // the stream keeps the terminal current
        continue;
      }
    }
    if (connected) interval = kLoopSlowest;
    s.runs.fetch_add(1);
    const seconds remembered = interval;
    Result<std::uint32_t> pulled = 0u;
    drain_and_pull_once(*core, s.sync_tasks(), &pulled);
    interval = pulled && *pulled > 0 ? kLoopFastest : std::clamp(remembered * 2, seconds(kLoopFastest), seconds(kLoopSlowest));
    // `core` is released here, before the next wait.
  }
}

}  // namespace velto
