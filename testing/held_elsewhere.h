// HeldElsewhere: something held on a thread of its own (a lock, a transaction on another
// connection) while a test calls what must not wait for it.
//
//   testing::HeldElsewhere change([&] { return std::make_shared<CartLock::Guard>(lock.lock()); },
//                                 std::chrono::seconds(5));
//   EXPECT_TRUE(take(...).empty());
//   EXPECT_TRUE(change.release()) << "the take waited for the lock";
//
// The constructor returns once `take` has run on the thread and its hold is in place. The hold
// lasts until release() or until `limit` runs out, whichever comes first; a call that waited for
// the hold therefore returns only after the limit, and release() then answers false. No clock is
// read by the test: the limit only ends a wait that should never happen.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velto::testing {

class HeldElsewhere {
 public:
  // `take` makes the hold and hands it back (dropped, on the thread, when the hold ends).
  HeldElsewhere(std::function<std::shared_ptr<void>()> take, std::chrono::milliseconds limit)
      : thread_([this, take = std::move(take), limit] {
          std::shared_ptr<void> hold = take();
          std::unique_lock l(m_);
          held_ = true;
          cv_.notify_all();
          timed_out_ = !cv_.wait_for(l, limit, [&] { return release_; });
          l.unlock();
          hold.reset();
        }) {
    std::unique_lock l(m_);
    cv_.wait(l, [&] { return held_; });
  }
  ~HeldElsewhere() { (void)release(); }
  HeldElsewhere(const HeldElsewhere&) = delete;
  HeldElsewhere& operator=(const HeldElsewhere&) = delete;

  // Ends the hold and answers whether it was still held: false when the limit ended it first.
  bool release() {
    if (!thread_.joinable()) return !timed_out_;
    {
      std::lock_guard l(m_);
      release_ = true;
    }
    cv_.notify_all();
    thread_.join();
    return !timed_out_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool held_ = false;
  bool release_ = false;
  bool timed_out_ = false;
  std::thread thread_;
};

}  // namespace velto::testing
