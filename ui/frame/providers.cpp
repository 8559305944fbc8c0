/*
 * Holds the small notifiers and the shared state that owns them. A notifier stores its new value
 * before it signals, so a slot that reads it back sees the new state.
 */
#include "frame/providers.h"

#include "frame/instant.h"
#include "frame/order_desk.h"
#include "frame/scope_facts.h"
#include "frame/timer_source.h"

namespace velto::ui::frame {

int TickNotifier::bump() {
  const int before = value_++;
  emit changed();
  return before;
}

ViewTicks::ViewTicks(QObject* parent) : QObject(parent) {}

void AlertNotifier::emit_alert(core_bridge::AlertCommand command) {
  ++sequence_;
  state_.emplace(sequence_, std::move(command));
  emit changed();
}

void FlagNotifier::set(bool value) {
  if (value == value_) return;
  value_ = value;
  emit changed();
}

void ActionNotifier::set(std::function<void()> action) {
  action_ = std::move(action);
  emit changed();
}

bool ActionNotifier::run() const {
  if (!action_) return false;
  // A copy: the action may replace itself.
  auto action = action_;
  action();
  return true;
}

void ConnectivityRefreshNotifier::report_error(const core_bridge::VeltoError& error) const {
  using Kind = core_bridge::VeltoError::Kind;
  if (error.kind == Kind::Offline || error.kind == Kind::Transient) run();
}

void DeviceResetNotifier::reset() const {
  if (!run() && fallback_) fallback_();
}

// `ScopeFacts` connects to the floor tick while it is being built, so `ticks_` must stay declared
// before `facts_`.
SharedState::SharedState(QObject* parent) : QObject(parent), facts_(new ScopeFacts(this, this)) {}

TimerSource* SharedState::timers() {
  if (timers_) return timers_;
  if (own_timers_ == nullptr) own_timers_ = new QtTimerSource(this);
  return own_timers_;
}

QDateTime SharedState::now_utc() const {
  if (now_utc_) return now_utc_().toUTC();
  // The skew is terminal minus server: a terminal 5 minutes ahead has 300 seconds taken off.
  return system_utc_now().addSecs(-60LL * facts_->clock_skew_minutes());
}

}  // namespace velto::ui::frame
