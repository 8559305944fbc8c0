/*
 * Runs a loop of attempt, lan_start, reply and schedule, which ends when the session is gone or
 * the LAN is up. The reply's own result is not looked at: lan_active decides between success and
 * another wait. timer_ and delay_ are reset together by stop.
 */
#include "watch/lan_retrier.h"

#include <QPointer>
#include <algorithm>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::watch {

namespace api = core_bridge::api;

LanRetrier::LanRetrier(frame::TimerSource& timers, core_bridge::CoreHandle core, std::function<void()> on_active,
                       QObject* parent)
    : QObject(parent), timers_(timers), core_(std::move(core)), on_active_(std::move(on_active)) {}

LanRetrier::~LanRetrier() { dispose(); }

bool LanRetrier::signed_in() const {
  auto session = api::current_session(core_);
  return session.ok() && session.value().has_value();
}

bool LanRetrier::lan_running() const {
  auto active = api::lan_active(core_);
  return active.ok() && active.value();
}

void LanRetrier::kick() {
  if (disposed_) return;
  if (!signed_in()) {
    stop();
    return;
  }
  stop();
  attempt();
}

void LanRetrier::attempt() {
  timer_ = 0;
  // A kick during a running start ends here, but its stop has already reset delay_, so that
  // start's reply schedules the next try after 5 s.
  if (in_flight_ || disposed_) return;
  if (!signed_in()) {
    stop();
    return;
  }
  if (lan_running()) {
    stop();
    if (on_active_) on_active_();
    return;
  }
  in_flight_ = true;
  // The reply may arrive after this object is destroyed; the QPointer is then null.
  QPointer<LanRetrier> self(this);
  frame::when(api::lan_start(core_), [self](const core_bridge::Reply<core_bridge::Unit>&) {
    if (!self) return;
    self->in_flight_ = false;
    if (self->disposed_) return;
    if (!self->signed_in()) {
      self->stop();
    } else if (self->lan_running()) {
      self->stop();
      if (self->on_active_) self->on_active_();
    } else {
      self->schedule();
    }
  });
}

void LanRetrier::schedule() {
  timers_.cancel(timer_);
  timer_ = timers_.start(this, delay_, [this] { attempt(); });
  delay_ = std::min(delay_ * 2, kMaxDelay);
}

void LanRetrier::stop() {
  timers_.cancel(timer_);
  timer_ = 0;
  delay_ = kFirstDelay;
}

void LanRetrier::dispose() {
  disposed_ = true;
  stop();
}

}  // namespace velto::ui::watch
