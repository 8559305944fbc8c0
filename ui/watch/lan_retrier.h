// LanRetrier: starts the core's LAN sync while a staff member is signed in and retries until it
// runs; once it runs, the on-active action (the DNS-SD announcer's ensure) follows.
//
// Guarantees:
//   - At most one lan_start is in flight; a failed start is retried after 5, 10, 20, 40, 60, 60 ...
//     seconds; `kick` starts again from 5 s at once.
//   - Without a signed-in session (`current_session` empty) nothing starts and no retry is
//     pending; the same once the core's LAN runs (lan_active), when the on-active action runs.
//   - After `dispose` (or destruction) nothing more is called and no timer is pending; a start in
//     flight is left to finish and its answer is ignored.
// Failures are never shown. GUI thread only.
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>

#include "core_bridge/core_bridge.h"
#include "frame/timer_source.h"

namespace velto::ui::watch {

class LanRetrier : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kFirstDelay{5000};
  static constexpr std::chrono::milliseconds kMaxDelay{60000};

  LanRetrier(frame::TimerSource& timers, core_bridge::CoreHandle core, std::function<void()> on_active,
             QObject* parent = nullptr);
  ~LanRetrier() override;

  void kick();
  void stop();
  void dispose();

  bool retry_pending() const { return timer_ != 0; }
  bool in_flight() const { return in_flight_; }

 private:
  void attempt();
  void schedule();
  bool signed_in() const;
  bool lan_running() const;

  frame::TimerSource& timers_;
  const core_bridge::CoreHandle core_;
  const std::function<void()> on_active_;
  std::uint64_t timer_ = 0;
  bool in_flight_ = false;
  bool disposed_ = false;
  std::chrono::milliseconds delay_ = kFirstDelay;
};

}  // namespace velto::ui::watch
