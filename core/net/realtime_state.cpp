/*
 * Runs the realtime supervisor on a background thread and keeps the handle and sink that belong to
 * it. Copies of a RealtimeTask share one stop source, ended flag and exit record, so the thread
 * and its holders see the same state. RealtimeState swaps contents under a mutex and does the
 * aborting or releasing after unlocking.
 */
#include "core/net/realtime_state.h"

namespace velto::net {

RealtimeTask::RealtimeTask() : ended_(std::make_shared<std::atomic<bool>>(false)), exit_(std::make_shared<Exit>()) {}

void RealtimeTask::abort() const {
  // request_stop is not const; the copy shares its stop state with stop_, so stopping it stops the
  // task.
  std::stop_source stop = stop_;
  stop.request_stop();
}

bool RealtimeTask::wait_exited(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(exit_->mutex);
  return exit_->cv.wait_for(lock, timeout, [&] { return exit_->exited; });
}

RealtimeTask spawn_realtime_supervisor(const std::function<bool(std::string, obs::BackgroundThreads::Body)>& spawn,
                                       SupervisorInputs inputs) {
  RealtimeTask task;
  inputs.ended = task.ended_;
  auto body = [inputs = std::move(inputs), stop = task.stop_, exit = task.exit_](std::stop_token thread_stop) mutable {
    {
      // The core's end stops the task as an abort does.
      std::stop_callback on_core_end(thread_stop, [stop]() mutable { stop.request_stop(); });
      run_realtime_supervisor(std::move(inputs), stop.get_token());
    }
    // Reached after the inner block has removed the stop callback and the supervisor has returned,
    // so a waiter wakes only when that work is over.
    std::lock_guard lock(exit->mutex);
    exit->exited = true;
    exit->cv.notify_all();
  };
  if (!spawn || !spawn("velto-realtime", std::move(body))) {
    // Without a thread nobody else would set these, and wait_exited would run to its timeout. No
    // notify is needed, as no one else holds the task yet.
    task.ended_->store(true);
    std::lock_guard lock(task.exit_->mutex);
    task.exit_->exited = true;
  }
  return task;
}

bool RealtimeState::is_subscribed() const {
  std::lock_guard lock(slot_mutex_);
  return slot_.has_value();
}

bool RealtimeState::running_or_release_ended() {
  std::lock_guard lock(slot_mutex_);
  if (!slot_) return false;
  if (!slot_->ended()) return true;
  slot_.reset();
  return false;
}

void RealtimeState::install(RealtimeTask task) {
  std::optional<RealtimeTask> old;
  {
    std::lock_guard lock(slot_mutex_);
    old = std::exchange(slot_, std::move(task));
  }
  // Requesting a stop runs registered stop callbacks on this thread, so it is kept outside
  // slot_mutex_.
  if (old) old->abort();
}

void RealtimeState::unsubscribe() {
  std::optional<RealtimeTask> old;
  {
    std::lock_guard lock(slot_mutex_);
    old = std::exchange(slot_, std::nullopt);
  }
  if (old) old->abort();
}

std::optional<RealtimeTask> RealtimeState::task() const {
  std::lock_guard lock(slot_mutex_);
  return slot_;
}

void RealtimeState::set_sink(std::shared_ptr<RealtimeSink> sink) {
  std::shared_ptr<RealtimeSink> old;
  {
    std::lock_guard lock(sink_mutex_);
    old = std::exchange(sink_, std::move(sink));
  }
  // `old` (and the UI receivers it holds) goes here, outside the lock.
}

std::shared_ptr<RealtimeSink> RealtimeState::sink() const {
  std::lock_guard lock(sink_mutex_);
  return sink_;
}

}  // namespace velto::net
