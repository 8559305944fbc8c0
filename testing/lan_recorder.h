// A stand-in for the LAN peers: records every message the core hands its LAN seam, in order.
// Put it in the core's slot (core.lan().set(recorder)), or hand its sender() where an area takes
// a broadcast callable. It may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lan/lan_send.h"

namespace velto::testing {

class LanRecorder final : public lan::LanSend {
 public:
  struct Message {
    std::string topic;
    std::string event_type;
    std::string data;
    std::optional<std::string> replay_op;
    // Set for send_to_peers only; a broadcast leaves them empty.
    std::string msg_id;
    std::string key;
    std::int64_t sent_at_ms = 0;

    bool operator==(const Message&) const = default;
  };

  void send_to_peers(const lan::LanMessage& message) override;
  void broadcast(std::string_view topic, std::string_view event_type, std::string_view data,
                 std::optional<std::string_view> replay_op) override;

  lan::LanBroadcast sender();
  std::vector<Message> messages() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Message> messages_;  // GUARDED_BY(mutex_)
};

}  // namespace velto::testing
