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
//   nobody is signed in (clearing loop running) or its owner goes.
// - arm_retry_timer: a kick requested after a delay (retry timers).
// While paused the starters start nothing (they count the skip, or note that the loop was
// wanted).
//
// Each task is a named background thread of the owner (Host::tasks) waiting on the owner's
// Sleeper, so tests drive every timer on the manual clock. A task holds the owner (Host::owner)
// only weakly while it waits and strongly while it drains and pulls; it touches the scheduler
// only while it holds the owner, so an owner that goes while a task runs never leaves the task
// reading freed state. A kick and a loop run may drain and pull at the same time: serialising
// them is the drain's and the pull's own business.
//
// The drain and the pull are the SyncTasks the core sets (core/wiring/pull_wiring.h); a scheduler
// whose tasks are not set drains nothing and pulls nothing (0 changes) but keeps its rhythm.
//
// The scheduler owns the pull gate (core/sync/pull_gate.h): every request_sync_soon raises its
// request counter, so the kick's pull answers the requests made before it; a tick of the loop
// raises it too, because a tick is a request of its own (without it the loop would share the last
// outcome for ever once the kicks stop).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

#include "base/error.h"
#include "base/time/clock.h"
#include "core/obs/background.h"
#include "core/sync/pull_gate.h"

namespace velto::session {
class SessionSlot;
}  // namespace velto::session

namespace velto::sync {

struct SyncTasks {
  // Drains the due outbox items once; its outcome is recorded by the drain itself.
  std::function<void()> flush_outbox;
  // Pulls once; the number of changes it applied.
  std::function<Result<std::uint32_t>()> pull_sync_with_status;
};

// Monotonic milliseconds of `clock` plus 1 (0 means never), as the realtime stream stamps events.
std::uint64_t realtime_stamp_now(const Clock& clock);

class Scheduler {
 public:
  // What the scheduler needs of its owner; given once by bind(), before the first start. The
  // owner's clock, sleeper and session must outlive the tasks it stops when it goes.
  struct Host {
    std::weak_ptr<const void> owner;
    obs::BackgroundThreads* tasks = nullptr;
    Sleeper* sleeper = nullptr;
    const Clock* clock = nullptr;
    const session::SessionSlot* session = nullptr;
  };

  void bind(Host host);

  void set_sync_tasks(SyncTasks tasks);
  // The tasks in force, with the do-nothing defaults for any not set.
  SyncTasks sync_tasks() const;

  void request_sync_soon();
  void arm_retry_timer(std::chrono::nanoseconds delay);
  void start_sync_loop();

  // One pull at a time, shared by every caller of the pull (core/wiring/pull_wiring.h).
  PullGate& pull_gate() { return pull_gate_; }

  void set_paused(bool paused) { paused_.store(paused); }
  // Kept by the realtime stream: connected, and the monotonic stamp of its last event
  // (realtime_stamp_now; 0 = none yet).
  void set_realtime_connected(bool connected) { realtime_connected_.store(connected); }
  bool realtime_connected() const { return realtime_connected_.load(); }
  void set_last_realtime_event(std::uint64_t stamp) { last_realtime_event_.store(stamp); }

  std::uint64_t requests() const { return requests_.load(); }  // calls of request_sync_soon
  std::uint64_t runs() const { return runs_.load(); }          // drain-and-pull runs
  std::uint64_t skipped() const { return skipped_.load(); }    // kicks and timers dropped while paused
  bool kick_pending() const { return kick_pending_.load(); }   // a kick waits, its drain not begun
  bool loop_running() const { return loop_running_.load(); }   // a periodic loop exists
  bool loop_wanted() const { return loop_wanted_.load(); }     // start_sync_loop came while paused

 private:
  bool signed_in() const;
  void kick_task(std::stop_token stop);
  void kick_after(std::chrono::nanoseconds delay, std::stop_token stop);
  void periodic_loop(std::stop_token stop);

  Host host_;  // set by bind before any task starts, then only read

  // Sequentially consistent flags and counters.
  std::atomic<std::uint64_t> requests_{0};
  std::atomic<std::uint64_t> runs_{0};
  std::atomic<std::uint64_t> skipped_{0};
  std::atomic<bool> kick_pending_{false};
  std::atomic<bool> loop_running_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> loop_wanted_{false};
  std::atomic<bool> realtime_connected_{false};
  std::atomic<std::uint64_t> last_realtime_event_{0};

  PullGate pull_gate_;

  mutable std::mutex tasks_mutex_;  // guards tasks_; never held while a task runs
  SyncTasks tasks_;  // GUARDED_BY(tasks_mutex_)
};

}  // namespace velto::sync
