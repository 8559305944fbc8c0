// The areas' stream interfaces over the UI's ports: the view-change stream of watch_tables
// (store::StringListSink) and the two realtime streams of start_realtime (net::RealtimeSink for
// the messages, net::AlertSink for the alerts). Each owns its stream's counted sink, so the
// stream ends (2) when the last reference to the object goes. A post the UI no longer takes is
// dropped; `post_*` say whether it was taken.
#pragma once

#include <string>
#include <vector>

#include "core/bridge/gen/records.h"
#include "core/bridge/stream_sink.h"
#include "core/net/realtime_sink.h"
#include "core/store/string_list_sink.h"

namespace velto::bridge {

class PortStringListSink final : public store::StringListSink {
 public:
  explicit PortStringListSink(Sink<std::vector<std::string>> sink) : sink_(std::move(sink)) {}
  bool post(std::vector<std::string> list) override { return sink_.post(list); }

 private:
  Sink<std::vector<std::string>> sink_;
};

class PortRealtimeSink final : public net::RealtimeSink {
 public:
  explicit PortRealtimeSink(Sink<RealtimeMessage> sink) : sink_(std::move(sink)) {}
  void on_event(std::string event_type, std::string data) override {
    (void)post_event(std::move(event_type), std::move(data));
  }
  void on_connection(bool connected) override { (void)post_connection(connected); }
  bool post_event(std::string event_type, std::string data) {
    return sink_.post(RealtimeEvent{std::move(event_type), std::move(data)});
  }
  bool post_connection(bool connected) { return sink_.post(RealtimeConnectionChanged{connected}); }

 private:
  Sink<RealtimeMessage> sink_;
};

class PortAlertSink final : public net::AlertSink {
 public:
  explicit PortAlertSink(Sink<AlertCommand> sink) : sink_(std::move(sink)) {}
  void ping() override { (void)post(AlertPing{}); }
  void notify(std::string title, std::string body, std::string tag) override {
    (void)post(AlertNotify{std::move(title), std::move(body), std::move(tag)});
  }
  void haptic() override { (void)post(AlertHaptic{}); }
  bool post(const AlertCommand& command) { return sink_.post(command); }

 private:
  Sink<AlertCommand> sink_;
};

}  // namespace velto::bridge
