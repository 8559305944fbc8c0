// CloudEventRelay: hands the realtime stream's delivery and booking events on to the branch's
// other terminals, so that a terminal whose own internet link is down still learns of them.
//
// The message is keyed "cloud:" + branch id + ":" + event id (cloud_relay_key), its topic is the
// event type's part before the first "." ("booking" becomes "bookings"; a type without "." gives
// "orders"), and this terminal is its sender.
//
// Small version: relay() keeps and sends nothing yet: recording the message in the LAN message
// log and forwarding it to the peers arrive with the LAN service. It returns at once and reports
// nothing, as it will then.
#pragma once

#include <string>
#include <string_view>

#include "core/net/realtime_sink.h"

namespace velto::sync {

std::string cloud_relay_key(std::string_view branch_id, std::string_view event_id);
std::string cloud_relay_topic(std::string_view event_type);

class CloudEventRelay final : public net::RealtimeRelay {
 public:
  CloudEventRelay(std::string branch_id, std::string device_id)
      : branch_id_(std::move(branch_id)), device_id_(std::move(device_id)) {}

  void relay(std::string id, std::string event_type, std::string data) override;

  const std::string& branch_id() const { return branch_id_; }
  const std::string& device_id() const { return device_id_; }

 private:
  const std::string branch_id_;
  const std::string device_id_;
};

}  // namespace velto::sync
