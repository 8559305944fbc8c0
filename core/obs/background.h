// BackgroundThreads: the core's named operating-system threads.
//
// Each body runs with a stop token and inside a catch-all: an exception ends only that thread
// (it is handed to `on_failure`, else to the one given at construction), never the process. stop_all() requests every thread to stop
// and joins it; a thread that ends up running stop_all() itself (it dropped the last strong
// reference to its owner) is detached instead of joining itself. Bodies hold only weak
// references to the core, so a stopped core is never kept alive by its threads. Threads that
// have finished are handed at the next spawn to the new thread, which joins them before its body
// runs, so short tasks started again and again (sync kicks) do not pile up and the spawning
// thread never waits for one to end.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace velto::obs {

class BackgroundThreads {
 public:
  using Body = std::function<void(std::stop_token)>;
  using OnFailure = std::function<void(std::string_view thread_name, std::string_view what)>;

  BackgroundThreads() = default;
  // `on_failure` hears of every thread spawned without one of its own.
  explicit BackgroundThreads(OnFailure on_failure) : on_failure_(std::move(on_failure)) {}
  BackgroundThreads(const BackgroundThreads&) = delete;
  BackgroundThreads& operator=(const BackgroundThreads&) = delete;
  ~BackgroundThreads() { stop_all(); }

  // Starts `body` on a thread named `name` (at most 15 bytes show); false when the thread cannot
  // be created.
  bool spawn(std::string name, Body body, OnFailure on_failure = {});
  void stop_all();
  // Asks every thread started so far to stop, without waiting for any: each ends at its next
  // look at its stop token (a wait returns early), and stop_all still joins it.
  void request_stop_all();
  // Threads started and not yet handed on (finished ones included until the next spawn).
  std::size_t size();

 private:
  struct Entry {
    std::shared_ptr<std::atomic<bool>> done;  // set by the thread as its last step
    std::jthread thread;
  };
  const OnFailure on_failure_;
  std::mutex mutex_;
  std::vector<Entry> threads_;  // GUARDED_BY(mutex_)
};

}  // namespace velto::obs
