// AlertRealtimeSink: the last core link of the realtime sink chain. Every event and connection
// change goes on to the UI's message stream; some events also become an alert on the UI's alert
// stream (ping, then notify with a title, a body and a tag, then haptic).
//
// | event type           | title key              | roles alerted                     |
// |----------------------|------------------------|-----------------------------------|
// | delivery.created     | notif.new_delivery     | all but kitchen and waiter        |
// | ticket.fired         | notif.new_ticket       | all but kitchen and waiter        |
// | ticket.round_added   | notif.new_round        | all but kitchen and waiter        |
// | kitchen.fired        | notif.new_kitchen      | kitchen only                      |
// | ticket.ready         | notif.ready            | all but kitchen                   |
// | kitchen.ticket_ready | notif.ready            | all but kitchen and waiter        |
// | booking.created      | notif.new_booking      | all but kitchen                   |
// | booking.arriving     | notif.booking_arriving | all but kitchen                   |
// ("all" is every role word, the empty one included.)
//
// No alert for an event this terminal caused (data.origin.device_id is this device), for data
// that is not JSON, or for a tag alerted among the last 512 (RecentAlertTags, one per core, so
// a restarted stream does not alert again for an event the service sends again).
//
// Tag: the event type, ":", and the tag id. Bookings: tag id = "id" (text), body = guest_name,
// party_size, starts_at as "%I:%M %p" in the branch zone and the UI language, table_labels
// joined with "+". Others: tag id = the first text of id, order_id, open_ticket_id, msg_id; for
// ticket.fired, kitchen.fired and ticket.round_added the origin's round_idempotency_key replaces
// it, and without one a ticket.round_added gets "#" and the number of its items; body = the
// first text of delivery_ref, ticket_ref, kitchen_ref, order_ref, ref (an empty one means none),
// then the first text of customer_name, table_label, name. Body parts are joined with " · ".
//
// Nothing here fails outward; the sink is called from the supervisor's thread; the tag set's
// mutex is held only to test and insert.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/json/value.h"
#include "core/net/realtime_sink.h"

namespace velto::net {

// The tags of the last 512 alerts, oldest dropped first. Thread-safe.
class RecentAlertTags {
 public:
  explicit RecentAlertTags(std::size_t capacity = 512) : capacity_(capacity) {}
  // Adds `tag`; false when it is already held (then nothing changes).
  bool insert(const std::string& tag);

 private:
  const std::size_t capacity_;
  std::mutex mutex_;  // guards order_ and held_
  std::deque<std::string> order_;
  std::unordered_set<std::string> held_;
};

struct EventOrigin {
  std::optional<std::string> device_id;
  std::optional<std::string> round_key;  // round_idempotency_key

  bool operator==(const EventOrigin&) const = default;
};

// data.origin's device_id and round_idempotency_key, each none when missing, not text or empty.
EventOrigin extract_event_origin(const json::Value& data);

struct Alert {
  std::string title;
  std::string body;
  std::string tag;

  bool operator==(const Alert&) const = default;
};

// The alert an event calls for at this terminal, before de-duplication; none when the role does
// not get it, the terminal caused it, the type has no title, or the data is not JSON.
// `language` is a locale tag ("ar" gives Arabic texts and day-halves; empty means English).
std::optional<Alert> compose_alert(std::string_view role, std::string_view event_type, std::string_view data,
                                   std::string_view time_zone, std::string_view device_id, std::string_view language);

class AlertRealtimeSink final : public RealtimeSink {
 public:
  struct Parts {
    std::string role;
    std::string time_zone;  // IANA name of the branch zone when the stream started
    std::string device_id;  // this terminal's LAN device id
    std::shared_ptr<RealtimeSink> messages;
    std::shared_ptr<AlertSink> alerts;
    std::function<std::string()> locale;  // the UI language now; empty: English
    std::shared_ptr<RecentAlertTags> recent_tags;
  };

  explicit AlertRealtimeSink(Parts parts) : parts_(std::move(parts)) {}

  void on_event(std::string event_type, std::string data) override;
  void on_connection(bool connected) override { parts_.messages->on_connection(connected); }

 private:
  const Parts parts_;
};

}  // namespace velto::net
