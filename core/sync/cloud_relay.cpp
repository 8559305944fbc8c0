/*
 * Sends realtime events to LAN peers, dropping ids it still remembers. relay() claims the key
 * under the mutex before it sends, so two threads with the same event produce one message, and the
 * send itself runs outside the lock.
 */
#include "core/sync/cloud_relay.h"

#include <memory>
#include <utility>

namespace velto::sync {

std::string cloud_relay_key(std::string_view branch_id, std::string_view event_id) {
  return "cloud:" + std::string(branch_id) + ":" + std::string(event_id);
}

std::string cloud_relay_topic(std::string_view event_type) {
  // Without a "." find gives npos, and substr then takes the whole type.
  const std::string_view area = event_type.substr(0, event_type.find('.'));
  if (area == "booking") return "bookings";
  return std::string(area);
}

void CloudEventRelay::relay(std::string id, std::string event_type, std::string data) {
  // Checked before the key is recorded, so an event skipped for want of a LAN service can still go
  // out later. The shared_ptr keeps the service alive through the send.
  const std::shared_ptr<lan::LanSend> service = lan_.get();
  if (!service) return;
  std::string key = cloud_relay_key(branch_id_, id);
  {
    std::lock_guard lock(mutex_);
    if (!sent_.insert(key).second) return;  // this event went out already
    sent_order_.push_back(key);
    if (sent_order_.size() > kKeptKeys) {
      sent_.erase(sent_order_.front());
      sent_order_.pop_front();
    }
  }
  lan::LanMessage message;
  message.msg_id = key;
  message.key = std::move(key);
  message.topic = cloud_relay_topic(event_type);
  message.event_type = std::move(event_type);
  message.data = std::move(data);
  message.sent_at_ms = clock_.now_unix_millis();
  service->send_to_peers(message);
}

}  // namespace velto::sync
