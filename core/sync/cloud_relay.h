// CloudEventRelay: hands the realtime stream's events on to the branch's other terminals, so that
// a terminal whose own internet link is down still learns of them.
//
// The message is keyed "cloud:" + branch id + ":" + event id (cloud_relay_key), which is also its
// msg_id, so peers recognise a repeat; its topic is the event type's part before the first "."
// ("booking" becomes "bookings"; a type without "." is its own topic, so "ping" goes on "ping");
// data is the event's as given, with no command to mirror; sent_at_ms is the device clock now (no
// server skew). An event whose key this relay handed on already is not sent again (the last 1,024
// keys are kept), and while the LAN slot is empty nothing is sent. Recording the message in the
// LAN message log is the LAN service's, behind the seam. relay() never waits on the network: the
// LAN service posts and goes (core/lan/lan_send.h).
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/time/clock.h"
#include "core/lan/lan_send.h"
#include "core/net/realtime_sink.h"

namespace velto::sync {

std::string cloud_relay_key(std::string_view branch_id, std::string_view event_id);
std::string cloud_relay_topic(std::string_view event_type);

class CloudEventRelay final : public net::RealtimeRelay {
 public:
  static constexpr std::size_t kKeptKeys = 1024;

  // `lan` and `clock` outlive the relay (the core's).
  CloudEventRelay(std::string branch_id, std::string device_id, lan::LanSlot& lan, const Clock& clock)
      : branch_id_(std::move(branch_id)), device_id_(std::move(device_id)), lan_(lan), clock_(clock) {}

  void relay(std::string id, std::string event_type, std::string data) override;

  const std::string& branch_id() const { return branch_id_; }
  const std::string& device_id() const { return device_id_; }

 private:
  const std::string branch_id_;
  const std::string device_id_;
  lan::LanSlot& lan_;
  const Clock& clock_;
  std::mutex mutex_;
  std::unordered_set<std::string> sent_;  // GUARDED_BY(mutex_)
  std::deque<std::string> sent_order_;    // GUARDED_BY(mutex_): oldest first, to forget
};

}  // namespace velto::sync
