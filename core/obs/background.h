// BackgroundThreads: the core's named operating-system threads.
//
// Each body runs with a stop token and inside a catch-all: an exception ends only that thread
// (it is handed to `on_failure`), never the process. stop_all() requests every thread to stop
// and joins it; a thread that ends up running stop_all() itself (it dropped the last strong
// reference to its owner) is detached instead of joining itself. Bodies hold only weak
// references to the core, so a stopped core is never kept alive by its threads.
#pragma once

#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velto {

class BackgroundThreads {
 public:
  using Body = std::function<void(std::stop_token)>;
  using OnFailure = std::function<void(std::string_view thread_name, std::string_view what)>;

  BackgroundThreads() = default;
  BackgroundThreads(const BackgroundThreads&) = delete;
  BackgroundThreads& operator=(const BackgroundThreads&) = delete;
  ~BackgroundThreads() { stop_all(); }

  // Starts `body` on a thread named `name` (at most 15 bytes show); false when the thread cannot
  // be created.
  bool spawn(std::string name, Body body, OnFailure on_failure = {});
  void stop_all();

 private:
  std::mutex mutex_;
  std::vector<std::jthread> threads_;
};

}  // namespace velto
