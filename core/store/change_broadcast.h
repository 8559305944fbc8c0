// ChangeBroadcast: the store's broadcast of changed view names, and its receivers.
//
// A change message is a sorted list of distinct view names ("orders", "tills", ...), never
// empty. The broadcast keeps the last 512 messages; every receiver sees, in one global order,
// every message sent after it subscribed. A receiver that falls more than 512 messages behind
// loses the oldest and learns it once, as `lagged`, then goes on from the oldest message kept.
// Sending never blocks and never fails; with no receiver the message is dropped. Closing (the
// store going away) wakes every receiver with `closed` once it has read what is left.
// Thread-safe: any thread may send; each receiver is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace velto::store {

using ChangeMessage = std::vector<std::string>;

namespace detail {
struct BroadcastState;
}

class ChangeReceiver;

class ChangeBroadcast {
 public:
  static constexpr std::size_t capacity = 512;

  ChangeBroadcast();
  ~ChangeBroadcast();  // closes
  ChangeBroadcast(const ChangeBroadcast&) = delete;
  ChangeBroadcast& operator=(const ChangeBroadcast&) = delete;

  // Sends one message to every receiver; dropped when there is none. A full buffer drops its
  // oldest message.
  void send(ChangeMessage message);
  std::size_t receiver_count() const;
  // A new receiver, positioned after the last message sent.
  ChangeReceiver subscribe();
  void close();

 private:
  std::shared_ptr<detail::BroadcastState> state_;
};

class ChangeReceiver {
 public:
  enum class Status { message, lagged, closed, empty, stopped };
  struct Received {
    Status status;
    ChangeMessage message;  // for Status::message
  };

  ChangeReceiver(ChangeReceiver&& other) noexcept;
  ChangeReceiver& operator=(ChangeReceiver&& other) noexcept;
  ChangeReceiver(const ChangeReceiver&) = delete;
  ChangeReceiver& operator=(const ChangeReceiver&) = delete;
  ~ChangeReceiver();

  // Waits for the next message: message, lagged, closed (nothing left and the sender is gone),
  // or stopped (the stop token was requested).
  Received recv(std::stop_token stop = {});
  // The same without waiting: `empty` when nothing is there yet.
  Received try_recv();

 private:
  friend class ChangeBroadcast;
  ChangeReceiver(std::shared_ptr<detail::BroadcastState> state, std::uint64_t next);
  Received take_locked();

  std::shared_ptr<detail::BroadcastState> state_;
  std::uint64_t next_ = 0;  // sequence number of the next message to read
};

}  // namespace velto::store
