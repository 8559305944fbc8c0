// The core's realtime state: the one running supervisor (its task handle), the sink chain most
// recently built, and the recent alert tags. One per core (Core::realtime()).
//
// The slot holds at most one supervisor. A new start replaces it (the new task is already
// running when the old one is aborted); unsubscribe empties it and aborts the task; a task that
// stopped for good (refused by the service) stays in the slot, ended, until the next start
// releases it. The sink is kept until the next build replaces it or sign-out clears it. The tag
// set outlives every sink, so a restarted stream does not alert twice for one event.
//
// Thread-safe: the slot and the sink each have their own mutex, held only to swap or test their
// content; a task is aborted after its mutex is released.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/net/alert_sink.h"
#include "core/net/realtime_sink.h"
#include "core/net/realtime_supervisor.h"
#include "core/obs/background.h"

namespace velto::net {

// The hold on one supervisor task. Copies share the task; abort() is for all of them.
class RealtimeTask {
 public:
  RealtimeTask();

  // Asks the task to stop wherever it waits; it sends nothing more. Idempotent.
  void abort() const;
  // The task stopped by itself, for good (its `ended` flag).
  bool ended() const { return ended_->load(); }
  // Waits (real time) until the task's thread has left its body; false when `timeout` passed.
  bool wait_exited(std::chrono::milliseconds timeout) const;

 private:
  friend RealtimeTask spawn_realtime_supervisor(
      const std::function<bool(std::string, obs::BackgroundThreads::Body)>& spawn, SupervisorInputs inputs);
  struct Exit {
    std::mutex mutex;
    std::condition_variable cv;
    bool exited = false;  // GUARDED_BY(mutex)
  };
  std::shared_ptr<std::atomic<bool>> ended_;
  std::stop_source stop_;
  std::shared_ptr<Exit> exit_;
};

// Starts run_realtime_supervisor on a thread of `spawn` (a core task, "velto-realtime"). The
// task stops when aborted or when the thread's own stop token is requested (the core's end).
// `inputs.ended` is replaced by the task's flag. A task whose thread could not start is returned
// already exited and ended.
RealtimeTask spawn_realtime_supervisor(const std::function<bool(std::string, obs::BackgroundThreads::Body)>& spawn,
                                       SupervisorInputs inputs);

class RealtimeState {
 public:
  // --- the slot ---
  // Whether the slot holds a task, ended or not.
  bool is_subscribed() const;
  // True when a task is running (not ended); an ended one is released and false returned.
  bool running_or_release_ended();
  // Puts `task` in the slot, then aborts the one it replaces.
  void install(RealtimeTask task);
  // Empties the slot and aborts its task; the sink and the tags stay.
  void unsubscribe();
  // The task in the slot, if any (for tests and diagnostics).
  std::optional<RealtimeTask> task() const;

  // --- the sink chain ---
  void set_sink(std::shared_ptr<RealtimeSink> sink);
  void clear_sink() { set_sink(nullptr); }
  std::shared_ptr<RealtimeSink> sink() const;

  const std::shared_ptr<RecentAlertTags>& recent_alert_tags() const { return recent_tags_; }

  // Held by a restart for its test and start, so two restarts never start two supervisors.
  std::mutex& restart_mutex() { return restart_mutex_; }

 private:
  std::mutex restart_mutex_;
  mutable std::mutex slot_mutex_;  // guards slot_
  std::optional<RealtimeTask> slot_;  // GUARDED_BY(slot_mutex_)
  mutable std::mutex sink_mutex_;  // guards sink_
  std::shared_ptr<RealtimeSink> sink_;  // GUARDED_BY(sink_mutex_)
  const std::shared_ptr<RecentAlertTags> recent_tags_ = std::make_shared<RecentAlertTags>();
};

}  // namespace velto::net
