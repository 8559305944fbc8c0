// The receivers of the realtime stream: RealtimeSink (events and connection changes; the core
// sink, the alert sink and the UI's message sink implement it, chained in that order),
// RealtimeRelay (delivery and booking events handed on to the branch's other terminals) and
// AlertSink (the UI's alert stream).
//
// The supervisor calls a sink and a relay from its own thread, one event at a time, in stream
// order; a connection change always comes after the events of the connection before it.
// Implementations must return soon (post and go) and must not throw.
#pragma once

#include <string>

namespace velto::net {

class RealtimeSink {
 public:
  virtual ~RealtimeSink() = default;
  virtual void on_event(std::string event_type, std::string data) = 0;
  // true once a connection was accepted; false when an attempt failed or a stream ended.
  virtual void on_connection(bool connected) = 0;
};

class RealtimeRelay {
 public:
  virtual ~RealtimeRelay() = default;
  virtual void relay(std::string id, std::string event_type, std::string data) = 0;
};

// The UI's alert stream: an alert is ping, notify, haptic, in that order.
class AlertSink {
 public:
  virtual ~AlertSink() = default;
  virtual void ping() = 0;
  virtual void notify(std::string title, std::string body, std::string tag) = 0;
  virtual void haptic() = 0;
};

}  // namespace velto::net
