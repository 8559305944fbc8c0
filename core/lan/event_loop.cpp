/*
 * Runs an asio context on one thread that starts on demand. Posting a task and asking for the
 * context both go through ensure_running, which starts the thread under the mutex. Stopping is
 * final: the flag is set under that mutex, so no later call can start a second thread.
 */
#include "core/lan/event_loop.h"

#include <pthread.h>

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <mutex>
#include <optional>
#include <thread>

#include "core/lan/event_loop_asio.h"

namespace velto::lan {

struct EventLoop::Impl {
  asio::io_context io;
  std::mutex mutex;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;  // GUARDED_BY(mutex)
  std::thread thread;                                                               // GUARDED_BY(mutex)
  std::thread::id thread_id;                                                        // GUARDED_BY(mutex)
  bool stopped = false;                                                             // GUARDED_BY(mutex)

  // Starts the thread on first use; false once stopped.
  bool ensure_running() {
    std::lock_guard lock(mutex);
    if (stopped) return false;
    if (!thread.joinable()) {
      // The guard must exist before the thread runs: with no work, run() would return at once and
      // end the thread.
      work.emplace(io.get_executor());
      thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "velto-loop");
        // After a handler throws, run() may be entered again without a restart; a normal return
        // ends the thread.
        for (;;) {
          try {
            io.run();
            return;
          } catch (...) {
            // A task's exception ends only that task; the loop goes on.
          }
        }
      });
      thread_id = thread.get_id();
    }
    return true;
  }
};

EventLoop::EventLoop() : impl_(std::make_unique<Impl>()) {}

EventLoop::~EventLoop() { stop(); }

bool EventLoop::post(std::function<void()> task) {
  if (!impl_->ensure_running()) return false;
  asio::post(impl_->io, std::move(task));
  return true;
}

void EventLoop::stop() {
  std::thread thread;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopped = true;
    impl_->work.reset();
    // Moved out so that the join happens without the mutex, which a running task may need for
    // post() or on_loop_thread(). A second stop() finds no joinable thread and returns.
    thread = std::move(impl_->thread);
  }
  impl_->io.stop();
  if (!thread.joinable()) return;
  // A thread cannot join itself, so a stop from inside a task detaches instead.
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();
  } else {
    thread.join();
  }
}

bool EventLoop::on_loop_thread() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->thread_id == std::this_thread::get_id();
}

asio::io_context& io_context(EventLoop& loop) {
  loop.impl().ensure_running();
  return loop.impl().io;
}

}  // namespace velto::lan
