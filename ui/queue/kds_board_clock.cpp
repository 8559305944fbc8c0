/*
 * Builds a repeating beat from single waits, so bindings on the time are told to read again.
 * componentComplete starts the first wait; each firing counts, emits tick and arms the next, and a
 * change of source cancels the old wait and arms on the new one.
 */
#include "queue/kds_board_clock.h"

#include <QDateTime>

#include <chrono>

#include "frame/instant.h"

namespace velto::ui::queue {

KdsBoardClock::KdsBoardClock(QObject* parent) : QObject(parent) {}

KdsBoardClock::~KdsBoardClock() {
  // armed_on_ is a raw pointer, so it is used only while it is the clock's own source or still the
  // one timers_ tracks; an outside source may already be gone.
  if (pending_ != 0 && armed_on_ != nullptr && (armed_on_ == own_.get() || timers_ == armed_on_)) {
    armed_on_->cancel(pending_);
  }
}

frame::TimerSource* KdsBoardClock::source() {
  if (timers_) return timers_;
  if (!own_) own_ = std::make_unique<frame::QtTimerSource>();
  return own_.get();
}

void KdsBoardClock::set_timers(QObject* timers) {
  auto* source = qobject_cast<frame::TimerSource*>(timers);
  if (source == timers_) return;
  if (pending_ != 0 && armed_on_ != nullptr && (armed_on_ == own_.get() || timers_ == armed_on_)) {
    armed_on_->cancel(pending_);
  }
  pending_ = 0;
  timers_ = source;
  emit timersChanged();
  if (complete_) arm();
}

void KdsBoardClock::set_start_utc_ms(double ms) {
  start_utc_ms_ = static_cast<std::int64_t>(ms);
  start_mono_ms_ = source()->now_ms();
  emit tick();
}

double KdsBoardClock::now() const {
  auto* self = const_cast<KdsBoardClock*>(this);
  if (start_utc_ms_ == 0) return static_cast<double>(frame::system_utc_now().toMSecsSinceEpoch());
  // With a start of 1000 set when the source read 500, a reading of 20500 gives 21000.
  return static_cast<double>(start_utc_ms_ + self->source()->now_ms() - start_mono_ms_);
}

void KdsBoardClock::componentComplete() {
  complete_ = true;
  arm();
}

void KdsBoardClock::arm() {
  frame::TimerSource* on = source();
  armed_on_ = on;
  pending_ = on->start(this, std::chrono::milliseconds(kPeriodMs), [this] {
    pending_ = 0;
    ++ticks_;
    emit tick();
    arm();
  });
}

}  // namespace velto::ui::queue
