// A stand-in for the LAN peers: records every message the core hands its LAN seam, in order.
// Its sender() is a callable of the seam's shape; it may be called from any thread.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::testing {

class LanRecorder {
 public:
  struct Message {
    std::string topic;
    std::string event_type;
    std::string data;
    std::optional<std::string> replay_op;

    bool operator==(const Message&) const = default;
  };

  std::function<void(std::string_view, std::string_view, std::string_view, std::optional<std::string_view>)> sender();
  std::vector<Message> messages() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Message> messages_;  // GUARDED_BY(mutex_)
};

}  // namespace velto::testing
