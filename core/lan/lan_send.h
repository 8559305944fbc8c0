// The seam the core hands LAN messages to. The LAN peers implement LanSend (signing, the message
// log, the peer table and the seen-id set are theirs); tests put a recorder in the slot
// (testing/lan_recorder.h). Sending reports nothing back: whether a peer is reached never changes
// what the caller did.
//
// - send_to_peers: one message the core built whole (its msg_id, key, topic, event type, data, the
//   command a peer mirrors as JSON text, and its time), sent to the connected peers unless a peer
//   saw that msg_id already: the event publisher's announcements and the relayed cloud events.
// - broadcast: a notice the LAN service keys and stamps itself (kitchen fires and bumps, staff
//   drinks).
//
// LanSlot is the core's hold on the running service: empty until the LAN starts, emptied when it
// stops. It is only looked at or copied under its mutex, never held while sending.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace velto::lan {

struct LanMessage {
  std::string msg_id;  // version-4 UUID text
  std::string key;     // what peers and the log recognise the same event by
  std::string topic;
  std::string event_type;
  std::string data;                      // JSON text
  std::optional<std::string> replay_op;  // JSON text of the command a peer mirrors
  std::int64_t sent_at_ms = 0;           // epoch milliseconds
};

class LanSend {
 public:
  virtual ~LanSend() = default;
  virtual void send_to_peers(const LanMessage& message) = 0;
  virtual void broadcast(std::string_view topic, std::string_view event_type, std::string_view data,
                         std::optional<std::string_view> replay_op) = 0;
};

// A broadcast as one callable, for the areas that take the notice as a parameter (empty: no LAN).
using LanBroadcast = std::function<void(std::string_view topic, std::string_view event_type, std::string_view data,
                                        std::optional<std::string_view> replay_op)>;

class LanSlot {
 public:
  void set(std::shared_ptr<LanSend> service) {
    std::lock_guard lock(mutex_);
    service_ = std::move(service);
  }
  std::shared_ptr<LanSend> get() const {
    std::lock_guard lock(mutex_);
    return service_;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<LanSend> service_;  // GUARDED_BY(mutex_)
};

}  // namespace velto::lan
