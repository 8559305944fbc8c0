// The items of the realtime streams as they cross the bridge: a RealtimeMessage (an event of the
// service, or a change of the connection) and an AlertCommand (ping, notify, haptic). Each is a
// union on the wire: an int32 tag (the alternative's index here) and the alternative's fields.
#pragma once

#include <string>
#include <variant>

namespace velto::bridge {

struct RealtimeEvent {
  std::string event_type;
  std::string data;  // the event's JSON text
  bool operator==(const RealtimeEvent&) const = default;
};
struct RealtimeConnectionChanged {
  bool connected = false;
  bool operator==(const RealtimeConnectionChanged&) const = default;
};
using RealtimeMessage = std::variant<RealtimeEvent, RealtimeConnectionChanged>;

struct AlertPing {
  bool operator==(const AlertPing&) const = default;
};
struct AlertNotify {
  std::string title;
  std::string body;
  std::string tag;
  bool operator==(const AlertNotify&) const = default;
};
struct AlertHaptic {
  bool operator==(const AlertHaptic&) const = default;
};
using AlertCommand = std::variant<AlertPing, AlertNotify, AlertHaptic>;

}  // namespace velto::bridge
