// EventLoop: the core's one event loop, which carries its sockets (the LAN's listener, links and
// beacon) and the short tasks other parts hand it. One thread, named "velto-loop", started at the
// first post and stopped by stop() or the loop's end; tasks run one at a time, in the order posted.
// A task must not block: it starts asynchronous work or does a few memory operations.
//
// The interface is deliberately small: post a task, stop. Code inside the core that drives sockets
// reaches the loop's I/O context through core/lan/event_loop_asio.h. Thread-safe.
#pragma once

#include <functional>
#include <memory>

namespace velto::lan {

class EventLoop {
 public:
  EventLoop();
  ~EventLoop();  // stops and joins
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Runs `task` on the loop's thread. False (the task dropped) once the loop has stopped.
  bool post(std::function<void()> task);
  // Ends the loop: tasks not yet run are dropped, work in flight is abandoned; joins the thread
  // unless called on it. A stopped loop stays stopped.
  void stop();
  // Whether the caller runs on the loop's thread.
  bool on_loop_thread() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace velto::lan
