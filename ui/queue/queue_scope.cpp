#include "queue/queue_scope.h"

#include <QDateTime>

#include "frame/instant.h"
#include "queue/queue_rules.h"

namespace velto::ui::queue {

IncomingNotifier* QueueRules::incoming(frame::SharedState* shared) const {
  return shared ? IncomingNotifier::of(*shared) : nullptr;
}

KdsNotifier* QueueRules::kitchen(frame::SharedState* shared) const { return shared ? KdsNotifier::of(*shared) : nullptr; }

double QueueRules::paneWidth(double available) const { return queue_pane_width(available); }
bool QueueRules::twoPanes(double available, bool tablet) const { return queue_two_panes(available, tablet); }
int QueueRules::boardColumns(double width, bool phone) const { return kds_columns(width, phone); }
QString QueueRules::cardTone(bool ready, int age_minutes) const { return kds_card_tone(ready, age_minutes); }
QString QueueRules::deliveryTone(const QString& status) const { return delivery_tone(status); }
int QueueRules::ageMinutes(const QString& created_at, double now_utc_ms, int skew) const {
  return kds_age_minutes(created_at, static_cast<std::int64_t>(now_utc_ms), skew);
}

KdsBoardController::KdsBoardController(QObject* parent) : QObject(parent) {}

KdsBoardController::~KdsBoardController() {
  if (pending_ != 0 && armed_on_ != nullptr && (armed_on_ == own_.get() || timers_ == armed_on_)) {
    armed_on_->cancel(pending_);
  }
}

frame::TimerSource* KdsBoardController::source() {
  if (timers_) return timers_;
  if (!own_) own_ = std::make_unique<frame::QtTimerSource>();
  return own_.get();
}

void KdsBoardController::set_timers(QObject* timers) {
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

void KdsBoardController::set_start_utc_ms(double ms) {
  start_utc_ms_ = static_cast<std::int64_t>(ms);
  start_mono_ms_ = source()->now_ms();
  emit tick();
}

double KdsBoardController::now() const {
  auto* self = const_cast<KdsBoardController*>(this);
  if (start_utc_ms_ == 0) return static_cast<double>(frame::system_utc_now().toMSecsSinceEpoch());
  return static_cast<double>(start_utc_ms_ + self->source()->now_ms() - start_mono_ms_);
}

void KdsBoardController::componentComplete() {
  complete_ = true;
  arm();
}

void KdsBoardController::arm() {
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
