// RealtimeHandle: the core's hold on a running server-sent event task.
//
// The task and the handle share a finished flag that the task sets as its last step when its
// body returns; an aborted task leaves it false. Dropping the handle requests an abort of the
// task (without effect on a task that has returned). Minimal version: the handle and the flag;
// the stream supervisor that fills them arrives with the realtime stream.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace velto::net {

class RealtimeHandle {
 public:
  RealtimeHandle(std::shared_ptr<std::atomic<bool>> finished, std::function<void()> abort)
      : finished_(std::move(finished)), abort_(std::move(abort)) {}
  RealtimeHandle(RealtimeHandle&&) = default;
  RealtimeHandle& operator=(RealtimeHandle&&) = default;
  ~RealtimeHandle() {
    if (abort_) abort_();
  }

  const std::shared_ptr<std::atomic<bool>>& finished_flag() const { return finished_; }

 private:
  std::shared_ptr<std::atomic<bool>> finished_;
  std::function<void()> abort_;
};

// True once the task's body has returned; false while it runs or after an abort.
inline bool realtime_task_finished(const RealtimeHandle& handle) {
  return handle.finished_flag() && handle.finished_flag()->load();
}

}  // namespace velto::net
