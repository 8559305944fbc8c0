// Small helpers every notifier over the core shares: answers of the core's port calls handled on
// the GUI thread only while their receiver lives, a group of calls awaited together, and the error
// of a failed reply.
#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core_bridge/reply.h"
#include "core_bridge/velto_error.h"

namespace velto::ui::frame {

using Done = std::function<void()>;

inline void finish(const Done& done) {
  if (done) done();
}

// Runs `handle` with the reply of `future` on the GUI thread, unless `owner` is gone by then.
template <class T, class F>
void when(QFuture<core_bridge::Reply<T>> future, QObject* owner, F handle) {
  future.then(QtFuture::Launch::Sync,
              [owner = QPointer<QObject>(owner), handle = std::move(handle)](core_bridge::Reply<T> reply) mutable {
                if (owner) handle(std::move(reply));
              });
}

// Calls started together and awaited as a group: `done` runs once, after the last part finished
// (at once when no part was added before `seal`).
class Join {
 public:
  explicit Join(Done done) : state_(std::make_shared<State>()) { state_->done = std::move(done); }
  // A part's completion; call it exactly once.
  Done part() {
    ++state_->open;
    return [state = state_] { state->close(); };
  }
  void seal() { state_->close(); }

 private:
  struct State {
    int open = 1;  // the seal
    Done done;
    void close() {
      if (--open == 0 && done) std::exchange(done, nullptr)();
    }
  };
  std::shared_ptr<State> state_;
};

// The VeltoError of a failed reply; a bridge fault reads as an internal error (its detail is never
// shown: an internal error's text is the generic one unless the detail is a known message).
template <class T>
std::optional<core_bridge::VeltoError> failure_of(const core_bridge::Reply<T>& reply) {
  if (reply.ok()) return std::nullopt;
  if (const core_bridge::VeltoError* error = reply.error()) return *error;
  return core_bridge::VeltoError::internal(QString());
}

// `done` as a step that runs only while `owner` lives (a step of a notifier waiting on the scope's
// facts, which outlive it).
inline Done while_alive(QObject* owner, Done done) {
  return [owner = QPointer<QObject>(owner), done = std::move(done)] {
    if (owner) finish(done);
  };
}

}  // namespace velto::ui::frame
