// Recording receivers for the realtime tests: what reached a sink, a relay or the alert stream,
// as lines ("event ticket.fired {...}", "connected", "disconnected", "relay 7 delivery.created",
// "ping", "notify <title>|<body>|<tag>", "haptic"), with a wait for a number of lines.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core/net/realtime_sink.h"

namespace velto::net::test {

class Recorder {
 public:
  void add(std::string line) {
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
    }
    changed_.notify_all();
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool wait_for(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return lines_.size() >= n; });
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> lines_;
};

class RecordingSink final : public RealtimeSink {
 public:
  explicit RecordingSink(Recorder& r) : r_(r) {}
  void on_event(std::string type, std::string data) override { r_.add("event " + type + " " + data); }
  void on_connection(bool connected) override { r_.add(connected ? "connected" : "disconnected"); }

 private:
  Recorder& r_;
};

class RecordingRelay final : public RealtimeRelay {
 public:
  explicit RecordingRelay(Recorder& r) : r_(r) {}
  void relay(std::string id, std::string type, std::string) override { r_.add("relay " + id + " " + type); }

 private:
  Recorder& r_;
};

class RecordingAlerts final : public AlertSink {
 public:
  explicit RecordingAlerts(Recorder& r) : r_(r) {}
  void ping() override { r_.add("ping"); }
  void notify(std::string title, std::string body, std::string tag) override {
    r_.add("notify " + title + "|" + body + "|" + tag);
  }
  void haptic() override { r_.add("haptic"); }

 private:
  Recorder& r_;
};

}  // namespace velto::net::test
