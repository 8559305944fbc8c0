/*
 * Turns each send into a Message that owns its strings and appends it to one list under the mutex,
 * in the order the callers got the lock.
 */
#include "testing/lan_recorder.h"

namespace velto::testing {

void LanRecorder::send_to_peers(const lan::LanMessage& message) {
  Message m{message.topic, message.event_type, message.data, message.replay_op,
            message.msg_id, message.key,        message.sent_at_ms};
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(m));
}

void LanRecorder::broadcast(std::string_view topic, std::string_view event_type, std::string_view data,
                            std::optional<std::string_view> replay_op) {
  Message m{std::string(topic), std::string(event_type), std::string(data), std::nullopt, {}, {}, 0};
  // An absent replay_op stays nullopt, while an empty one is recorded as an empty string, so the
  // two compare unequal.
  if (replay_op) m.replay_op = std::string(*replay_op);
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(m));
}

// The callable holds a bare `this`, so the recorder must outlive it.
lan::LanBroadcast LanRecorder::sender() {
  return [this](std::string_view topic, std::string_view event_type, std::string_view data,
                std::optional<std::string_view> replay_op) { broadcast(topic, event_type, data, replay_op); };
}

std::vector<LanRecorder::Message> LanRecorder::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

}  // namespace velto::testing
