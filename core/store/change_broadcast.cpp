/*
 * Fans change messages out to independent readers over a single buffer. The sender and its
 * receivers share one BroadcastState under one mutex: send appends a message once, and each
 * receiver copies it out at its own sequence position. Because the state is reference counted,
 * receivers can still read what is left after the broadcast itself is gone.
 */
#include "core/store/change_broadcast.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace velto::store {

namespace detail {
struct BroadcastState {
  mutable std::mutex mutex;
  std::condition_variable_any arrived;
  std::deque<ChangeMessage> buffer;  // buffer[i] has sequence number first_seq + i
  // next_seq - first_seq equals buffer.size() whenever the mutex is free. Numbers never restart,
  // so positions stay comparable after the buffer is emptied.
  std::uint64_t first_seq = 0;
  std::uint64_t next_seq = 0;
  std::size_t receivers = 0;
  bool closed = false;
};
}  // namespace detail

ChangeBroadcast::ChangeBroadcast() : state_(std::make_shared<detail::BroadcastState>()) {}

ChangeBroadcast::~ChangeBroadcast() { close(); }

void ChangeBroadcast::send(ChangeMessage message) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->closed || state_->receivers == 0) return;
    state_->buffer.push_back(std::move(message));
    ++state_->next_seq;
    // When message 512 joins messages 0 to 511, message 0 goes and first_seq becomes 1; a receiver
    // still at 0 then gets lagged.
    if (state_->buffer.size() > capacity) {
      state_->buffer.pop_front();
      ++state_->first_seq;
    }
  }
  state_->arrived.notify_all();
}

std::size_t ChangeBroadcast::receiver_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->receivers;
}

ChangeReceiver ChangeBroadcast::subscribe() {
  std::lock_guard lock(state_->mutex);
  ++state_->receivers;
  return ChangeReceiver(state_, state_->next_seq);
}

void ChangeBroadcast::close() {
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
  }
  state_->arrived.notify_all();
}

ChangeReceiver::ChangeReceiver(std::shared_ptr<detail::BroadcastState> state, std::uint64_t next)
    : state_(std::move(state)), next_(next) {}

ChangeReceiver::ChangeReceiver(ChangeReceiver&& other) noexcept
    : state_(std::move(other.state_)), next_(other.next_) {}

ChangeReceiver& ChangeReceiver::operator=(ChangeReceiver&& other) noexcept {
  if (this != &other) {
    // The temporary's destructor gives up the old subscription at the end of this block. The count
    // held by other passes over unchanged, since its state_ is left null.
    ChangeReceiver gone(std::move(*this));
    state_ = std::move(other.state_);
    next_ = other.next_;
  }
  return *this;
}

ChangeReceiver::~ChangeReceiver() {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  --state_->receivers;
  // Once nobody listens, the buffer only costs memory.
  if (state_->receivers == 0) {
    state_->buffer.clear();
    state_->first_seq = state_->next_seq;
  }
}

// The caller holds the mutex and state_ is set. With next_ 3 and first_seq 10 this returns lagged
// and moves to 10, so the next call reads message 10.
ChangeReceiver::Received ChangeReceiver::take_locked() {
  auto& s = *state_;
  if (next_ < s.first_seq) {
    next_ = s.first_seq;
    return {Status::lagged, {}};
  }
  if (next_ < s.next_seq) {
    ChangeMessage m = s.buffer[static_cast<std::size_t>(next_ - s.first_seq)];
    ++next_;
    return {Status::message, std::move(m)};
  }
  if (s.closed) return {Status::closed, {}};
  return {Status::empty, {}};
}

ChangeReceiver::Received ChangeReceiver::recv(std::stop_token stop) {
  if (!state_) return {Status::closed, {}};
  std::unique_lock lock(state_->mutex);
  Received r{Status::empty, {}};
  // The predicate itself takes the message. It is tried once more after a stop request, so a
  // waiting message wins over stopped.
  const bool woke = state_->arrived.wait(lock, stop, [&] {
    r = take_locked();
    return r.status != Status::empty;
  });
  if (!woke) return {Status::stopped, {}};
  return r;
}

ChangeReceiver::Received ChangeReceiver::try_recv() {
  if (!state_) return {Status::closed, {}};
  std::lock_guard lock(state_->mutex);
  return take_locked();
}

}  // namespace velto::store
