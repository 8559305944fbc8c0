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
#include <type_traits>
#include <utility>

#include "core_bridge/reply.h"
#include "core_bridge/velto_error.h"

namespace velto::ui::frame {

using Done = std::function<void()>;

inline void finish(const Done& done) {
  if (done) done();
}

namespace calls_detail {

template <class T>
struct IsReply : std::false_type {};
template <class U>
struct IsReply<core_bridge::Reply<U>> : std::true_type {
  using Value = U;
};

// The receiver a step waits for: none given (nullptr) means the step guards itself.
class Receiver {
 public:
  explicit Receiver(QObject* owner) : owner_(owner), owned_(owner != nullptr) {}
  bool gone() const { return owned_ && !owner_; }

 private:
  QPointer<QObject> owner_;
  bool owned_;
};

}  // namespace calls_detail

// The reply a core call gives when it ended without one (its port closed before the answer).
template <class T>
core_bridge::Reply<T> dropped_reply() {
  return core_bridge::Reply<T>::failed(
      core_bridge::Fault{core_bridge::Fault::Kind::disposed, QStringLiteral("the call was dropped"), {}});
}

// The one way a notifier takes what a future gives: `handle` runs once with it, on the thread that
// finished it (a core call's reply comes on the GUI thread), unless `owner` is gone by then (a null
// `owner`: the step guards itself). A future that ends with no result (cancelled or failed) hands `otherwise`.
template <class T, class F>
void when_or(QFuture<T> future, QObject* owner, T otherwise, F handle) {
  auto step = std::make_shared<std::pair<calls_detail::Receiver, F>>(calls_detail::Receiver(owner), std::move(handle));
  future
      .then(QtFuture::Launch::Sync,
            [step, otherwise](QFuture<T> ended) {
              if (step->first.gone()) return;
              T value = otherwise;
              try {
                if (ended.resultCount() > 0) value = ended.result();
              } catch (...) {  // a future that failed holds no result
              }
              step->second(std::move(value));
            })
      .onCanceled([step, otherwise] {
        if (!step->first.gone()) step->second(otherwise);
      });
}

// A step that guards itself: as above with no receiver.
template <class T, class F>
void when_or(QFuture<T> future, T otherwise, F handle) {
  when_or(std::move(future), nullptr, std::move(otherwise), std::move(handle));
}

// As `when_or`; a core call dropped without a reply answers `dropped_reply`, so whatever waits on it
// is free again. Any other future that ends with no result runs nothing.
template <class T, class F>
void when(QFuture<T> future, QObject* owner, F handle) {
  if constexpr (calls_detail::IsReply<T>::value) {
    when_or(std::move(future), owner, dropped_reply<typename calls_detail::IsReply<T>::Value>(), std::move(handle));
  } else {
    future.then(QtFuture::Launch::Sync, [receiver = calls_detail::Receiver(owner), handle = std::move(handle)](T value) mutable {
      if (!receiver.gone()) handle(std::move(value));
    });
  }
}

// A future of no value: `handle` runs once it ended, cancelled or not.
template <class F>
void when(QFuture<void> future, QObject* owner, F handle) {
  auto step = std::make_shared<std::pair<calls_detail::Receiver, F>>(calls_detail::Receiver(owner), std::move(handle));
  future.then(QtFuture::Launch::Sync, [step] {
          if (!step->first.gone()) step->second();
        }).onCanceled([step] {
    if (!step->first.gone()) step->second();
  });
}

// A step that guards itself (its captures check what they need): as above with no receiver.
template <class T, class F>
void when(QFuture<T> future, F handle) {
  when(std::move(future), nullptr, std::move(handle));
}

// A future of what `fn` makes of `future`'s result, made where it finished (for a call that hands a
// future on, rather than taking it).
template <class T, class F>
auto mapped(QFuture<T> future, F fn) {
  return future.then(QtFuture::Launch::Sync, std::move(fn));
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
