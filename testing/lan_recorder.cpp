#include "testing/lan_recorder.h"

namespace velto::testing {

std::function<void(std::string_view, std::string_view, std::string_view, std::optional<std::string_view>)>
LanRecorder::sender() {
  return [this](std::string_view topic, std::string_view event_type, std::string_view data,
                std::optional<std::string_view> replay_op) {
    Message m{std::string(topic), std::string(event_type), std::string(data), std::nullopt};
    if (replay_op) m.replay_op = std::string(*replay_op);
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(m));
  };
}

std::vector<LanRecorder::Message> LanRecorder::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

}  // namespace velto::testing
