// The sync scheduler: when the outbox is drained and the server's rows are pulled.
//
// Two rhythms and a one-shot:
// - request_sync_soon (after every local change): a kick waits 250 ms, then runs one drain and
//   one pull for every request made during that wait. Kick pending is cleared before the drain,
//   so a request made while the drain or pull runs schedules the next kick.
// - start_sync_loop: a periodic loop that waits 5 s, then drains and pulls; after a pull that
//   applied changes it waits 5 s again, otherwise twice its last wait, within 5 to 60 s. While
//   the realtime stream is connected and its last event is less than 120 s old the loop skips
//   its tick and checks again after 5 s; connected but quiet, it waits 60 s. It ends when
//   nobody is signed in (clearing loop running) or the core goes.
// - arm_retry_timer: a kick requested after a delay (retry timers).
// While `paused` is set the starters start nothing (they count the skip, or note that the loop
// was wanted).
//
// Each task is a named background thread of the core (see obs/background.h) waiting on the
// core's Sleeper, so tests drive every timer on the manual clock. The tasks hold the core only
// weakly while they wait and strongly while they drain and pull; the core's end stops and joins
// them. A kick and a loop run may drain and pull at the same time: serialising them is the
// drain's and the pull's own business.
//
// The drain and the pull are reached through SyncTasks on the scheduler state, which their
// subsystems set. Minimal version: until they do, the drain does nothing and the pull applies
// nothing (it reports 0 changes), so the scheduler keeps its rhythm with nothing to do.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

#include "base/error.h"
#include "base/time/clock.h"

namespace velto {

class Core;

struct SyncTasks {
  // Drains the due outbox items once; its outcome is recorded by the drain itself.
  std::function<void(Core&)> flush_outbox;
  // Pulls once; the number of changes it applied.
  std::function<Result<std::uint32_t>(Core&)> pull_sync_with_status;
};

// The scheduler's flags and counters on the core; all sequentially consistent atomics.
struct SchedulerState {
  std::atomic<std::uint64_t> requests{0};   // calls of request_sync_soon
  std::atomic<std::uint64_t> runs{0};       // drain-and-pull runs of the kick and the loop
  std::atomic<std::uint64_t> skipped{0};    // kicks and retry timers dropped while paused
  std::atomic<bool> kick_pending{false};    // a kick waits and has not started its drain
  std::atomic<bool> loop_running{false};    // a periodic loop exists
  std::atomic<bool> paused{false};          // background synchronisation is suspended
  std::atomic<bool> loop_wanted{false};     // start_sync_loop was called while paused
  // Kept by the realtime stream: connected, and the monotonic stamp of its last event
  // (realtime_stamp_now; 0 = none yet).
  std::atomic<bool> realtime_connected{false};
  std::atomic<std::uint64_t> last_realtime_event{0};

  void set_sync_tasks(SyncTasks tasks);
  // The tasks in force, with the do-nothing defaults for any not set.
  SyncTasks sync_tasks() const;

 private:
  mutable std::mutex tasks_mutex_;  // guards tasks_; never held while a task runs
  SyncTasks tasks_;
};

// Monotonic milliseconds of `clock` plus 1 (0 means never), as the realtime stream stamps events.
std::uint64_t realtime_stamp_now(const Clock& clock);

void request_sync_soon(Core& core);
void arm_retry_timer(Core& core, std::chrono::nanoseconds delay);
void start_sync_loop(Core& core);

// The task bodies, run on their own threads by the starters above.
void sync_kick_task(const std::weak_ptr<Core>& core, Sleeper& sleeper, std::stop_token stop);
void sync_kick_loop(const std::weak_ptr<Core>& core, Sleeper& sleeper, std::chrono::nanoseconds delay,
                    std::stop_token stop);
void periodic_sync_loop(const std::weak_ptr<Core>& core, Sleeper& sleeper, std::stop_token stop);

}  // namespace velto
