// LockProbe: another thread that takes the store lock every 50 µs, as the UI's calls would, and
// keeps the longest it had to wait for a wait that began while `armed` was set: the longest time
// the measured work kept every other caller from the store.
#pragma once

#include <atomic>
#include <chrono>
#include <stop_token>
#include <thread>

#include "core/store/store.h"

namespace velto::bench {

class LockProbe {
 public:
  std::atomic<bool> armed{false};

  explicit LockProbe(store::Store& store)
      : thread_([this, &store](std::stop_token stop) {
          while (!stop.stop_requested()) {
            const bool counted = armed.load();
            const auto t0 = std::chrono::steady_clock::now();
            { auto locked = store.store_lock(); }
            const double waited =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (counted) {
              double seen = max_ms_.load();
              while (waited > seen && !max_ms_.compare_exchange_weak(seen, waited)) {
              }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
          }
        }) {}

  // Stops the thread; the longest armed wait in milliseconds.
  double stop() {
    thread_.request_stop();
    thread_.join();
    return max_ms_.load();
  }

 private:
  std::atomic<double> max_ms_{0};
  std::jthread thread_;
};

}  // namespace velto::bench
