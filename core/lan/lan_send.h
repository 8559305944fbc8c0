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
#include <tuple>
#include <utility>

#include "base/json/record.h"
#include "core/lan/lan_tills.h"

namespace velto::lan {

class LanNode;
class EventLoop;
struct LanOptions;

// A message as it travels between terminals: the JSON text inside the signed frame of a "MSG "
// line (core/lan/lan_frames.h). Written compactly in the order of json_fields; `key` stays on
// this terminal (the log's identity of the event) and is never written.
struct LanMessage {
  std::string msg_id;  // version-4 UUID text
  std::string key;     // what peers and the log recognise the same event by
  std::string topic;
  std::string event_type;
  std::string data;                      // JSON text
  std::optional<std::string> replay_op;  // JSON text of the command a peer mirrors
  std::int64_t sent_at_ms = 0;           // epoch milliseconds
  std::string branch_id;                 // the originating node's branch
  std::uint8_t hop = 0;                  // 0 from the originator; each relay adds 1
  std::string sender_id;                 // the originating node's LAN device id; relays keep it

  static constexpr std::string_view json_name = "LanMessage";
  template <class = void>
  static constexpr auto json_fields() {
    using R = LanMessage;
    return std::make_tuple(VELTO_FIELD(msg_id), VELTO_FIELD(branch_id), VELTO_FIELD(topic), VELTO_FIELD(event_type),
                           VELTO_FIELD(data), VELTO_FIELD(hop), VELTO_FIELD(sender_id), VELTO_FIELD(sent_at_ms),
                           VELTO_FIELD(replay_op).emit(json::Emit::null_when_none));
  }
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

// The running LAN node, when the slot holds one (lan_start puts it there), is also its sender and
// the till operations' LanTills; a test's recorder is a sender without a node. The slot also keeps what the LAN's calls share
// across starts (core/wiring/lan_wiring.h): the core's event loop, the node's options, the text of the last
// failed start and the lock that serialises starts. The node goes before the loop when the slot
// does (members in that order).
class LanSlot {
 public:
  void set(std::shared_ptr<LanSend> service) {
    std::lock_guard lock(mutex_);
    service_ = std::move(service);
    tills_.reset();
    node_.reset();
  }
  std::shared_ptr<LanSend> get() const {
    std::lock_guard lock(mutex_);
    return service_;
  }
  // Puts `node` in (null empties the slot) and gives back the node held before.
  std::shared_ptr<LanNode> exchange_node(std::shared_ptr<LanNode> node, std::shared_ptr<LanSend> as_sender,
                                         std::shared_ptr<LanTills> as_tills = {}) {
    std::lock_guard lock(mutex_);
    service_ = std::move(as_sender);
    tills_ = std::move(as_tills);
    std::swap(node_, node);
    return node;
  }
  // The running node's till side (null while the LAN is stopped); a caller holds its copy for one
  // act, so a stop meanwhile leaves it reading a stopped node's table rather than freed memory.
  std::shared_ptr<LanTills> tills() const {
    std::lock_guard lock(mutex_);
    return tills_;
  }
  std::shared_ptr<LanNode> node() const {
    std::lock_guard lock(mutex_);
    return node_;
  }

  // The event loop, made by `make` on first use and kept for the slot's life.
  template <class Make>
  std::shared_ptr<EventLoop> loop(Make&& make) {
    std::lock_guard lock(mutex_);
    if (!loop_) loop_ = std::forward<Make>(make)();
    return loop_;
  }
  // The options of the next start (none: the production defaults).
  void set_options(std::shared_ptr<const LanOptions> options) {
    std::lock_guard lock(mutex_);
    options_ = std::move(options);
  }
  std::shared_ptr<const LanOptions> options() const {
    std::lock_guard lock(mutex_);
    return options_;
  }
  std::optional<std::string> last_error() const {
    std::lock_guard lock(mutex_);
    return last_error_;
  }
  void set_last_error(std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    last_error_ = std::move(text);
  }
  std::mutex& start_mutex() { return start_mutex_; }

 private:
  mutable std::mutex mutex_;
  std::mutex start_mutex_;
  std::shared_ptr<EventLoop> loop_;                // GUARDED_BY(mutex_)
  std::shared_ptr<const LanOptions> options_;      // GUARDED_BY(mutex_)
  std::optional<std::string> last_error_;          // GUARDED_BY(mutex_)
  std::shared_ptr<LanSend> service_;               // GUARDED_BY(mutex_)
  std::shared_ptr<LanTills> tills_;                // GUARDED_BY(mutex_)
  std::shared_ptr<LanNode> node_;                  // GUARDED_BY(mutex_)
};

}  // namespace velto::lan
