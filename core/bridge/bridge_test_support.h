// Test support of the bridge's tests: a poster that collects port replies, a core made through
// `new`, and calls through the exported entry points as a UI makes them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/bridge/codec.h"
#include "core/bridge/dispatch.h"
#include "core/include/velto_core.h"

namespace velto::bridge::testing {

// Collects every port reply; counts them per port. A port the test closed refuses what comes
// (the poster answers false, as the UI's does for a port it closed) and keeps it apart.
class Inbox {
 public:
  Inbox() { core_set_reply_poster(&Inbox::post, this); }
  ~Inbox() { core_set_reply_poster(nullptr, nullptr); }

  std::int64_t new_port() { return next_port_++; }
  // The replies of `port` once `n` have arrived (empty after 30 s without them).
  std::vector<Bytes> wait(std::int64_t port, std::size_t n = 1) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return replies_[port].size() >= n; })) return {};
    return replies_[port];
  }
  // Refuses every later post to `port`.
  void close(std::int64_t port) {
    std::lock_guard lock(mutex_);
    closed_[port];
  }
  // The posts `port` refused once `n` have come (empty after 30 s without them).
  std::vector<Bytes> wait_refused(std::int64_t port, std::size_t n) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return refused_locked(port).size() >= n; })) return {};
    return refused_locked(port);
  }
  // Whether `port` has had `n` posts, taken or refused, within `timeout`.
  bool wait_posts(std::int64_t port, std::size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return replies_[port].size() + refused_locked(port).size() >= n; });
  }
  // What `port` holds now, without waiting.
  std::vector<Bytes> replies(std::int64_t port) {
    std::lock_guard lock(mutex_);
    return replies_[port];
  }
  std::vector<Bytes> refused(std::int64_t port) {
    std::lock_guard lock(mutex_);
    return refused_locked(port);
  }
  std::size_t total() {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (auto& [port, list] : replies_) n += list.size();
    return n;
  }

 private:
  // The posts a closed port refused; none for a port still open (and it stays open).
  const std::vector<Bytes>& refused_locked(std::int64_t port) const {
    static const std::vector<Bytes> none;
    auto it = closed_.find(port);
    return it == closed_.end() ? none : it->second;
  }
  static bool post(std::int64_t port, const std::uint8_t* bytes, std::int32_t len, void* context) {
    auto* self = static_cast<Inbox*>(context);
    bool open = true;
    {
      std::lock_guard lock(self->mutex_);
      auto closed = self->closed_.find(port);
      open = closed == self->closed_.end();
      (open ? self->replies_[port] : closed->second).emplace_back(bytes, bytes + len);
    }
    self->arrived_.notify_all();
    return open;
  }

  std::atomic<std::int64_t> next_port_{1};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<std::int64_t, std::vector<Bytes>> replies_;  // GUARDED_BY(mutex_)
  std::map<std::int64_t, std::vector<Bytes>> closed_;   // GUARDED_BY(mutex_): refused posts per port
};

// A call through the entry point its mode names; the reply bytes.
inline Bytes call_entry(Inbox& inbox, std::int32_t number, const Bytes& args) {
  const FunctionRow* row = find_function(number);
  if (row != nullptr && row->mode == Mode::sync) {
    VeltoReply reply = core_dispatch_sync(number, args.data(), static_cast<std::int32_t>(args.size()));
    Bytes out(reply.data, reply.data + reply.len);
    core_reply_free(reply.data, reply.len);
    return out;
  }
  std::int64_t port = inbox.new_port();
  core_dispatch_port(number, port, args.data(), static_cast<std::int32_t>(args.size()));
  auto replies = inbox.wait(port);
  return replies.empty() ? Bytes{} : replies.front();
}

// The arguments of a method call: the handle (with one reference lent for the call) and `rest`.
inline Bytes with_handle(std::uint64_t handle, const Bytes& rest) {
  core_bridge_retain(handle);
  Writer w;
  w.fixed(handle);
  w.raw(rest);
  return w.take();
}

// The message of a refusal reply (3 and a text); empty when the reply is not one.
inline std::string refusal_text(const Bytes& reply) {
  if (reply.empty() || reply[0] != kReplyRefused) return {};
  Reader r{std::span(reply).subspan(1)};
  std::string text;
  return r.text(text) ? text : std::string();
}

}  // namespace velto::bridge::testing
