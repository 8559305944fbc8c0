/*
 * Sorts scanned or typed text and passes a member token or a phone to the owner's resolver, one at
 * a time. The scanner's edits, its Enter and the phone look-up all end in offer(), which asks the
 * core for the kind; hand_off() then runs the resolver and reports the result. busy_ and handing_
 * gate that path, and each edit restarts the pending clear.
 */
#include "checkout/loyalty_capture.h"

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::checkout {

namespace api = core_bridge::api;

LoyaltyCaptureController::LoyaltyCaptureController(QObject* parent) : QObject(parent) {}

void LoyaltyCaptureController::set_busy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit changed();
  if (!busy_ && !phone_mode_) emit refocus();
}

// Forgets the id as well as cancelling it, so a later call can't cancel a timer that has already
// ended.
void LoyaltyCaptureController::cancel_clear() {
  if (clear_timer_ && timers_) timers_->cancel(*clear_timer_);
  clear_timer_.reset();
}

void LoyaltyCaptureController::scannerChanged(const QString& text) {
  cancel_clear();
  if (!text.isEmpty()) {
    if (!timers_) {
      own_timers_ = std::make_unique<frame::QtTimerSource>();
      timers_ = own_timers_.get();
    }
    QPointer<LoyaltyCaptureController> self(this);
    clear_timer_ = timers_->start(this, std::chrono::milliseconds(400), [self] {
      if (!self) return;
      self->clear_timer_.reset();
      emit self->clearScanner();
    });
  }
  offer(text, false);
}

void LoyaltyCaptureController::scannerSubmitted(const QString& text) {
  const QString submitted = text;  // the field it came from is emptied first
  cancel_clear();
  emit clearScanner();
  offer(submitted, true);
}

void LoyaltyCaptureController::lookUpPhone(const QString& text) { offer(text, true); }

void LoyaltyCaptureController::toggleMode() {
  phone_mode_ = !phone_mode_;
  emit changed();
}

void LoyaltyCaptureController::offer(const QString& text, bool complete) {
  if (busy_ || handing_ || text.trimmed().isEmpty()) return;
  const auto input = api::classify_loyalty_input(core_, text);
  if (!input.ok()) return;
  if (input.value().kind == QLatin1String("token")) {
    // If emptying the field comes back as an edit with empty text, offer() drops it. The hand-off
    // uses the classified value, not the field.
    emit clearScanner();
    cancel_clear();
    hand_off(input.value().value, std::nullopt);
  } else if (input.value().kind == QLatin1String("phone") && complete) {
    hand_off(std::nullopt, input.value().value);
  }
}

void LoyaltyCaptureController::hand_off(const std::optional<QString>& token, const std::optional<QString>& phone) {
  if (!resolver_) return;
  // Set before the resolver runs, so input that arrives during the call is turned away by offer().
  handing_ = true;
  emit changed();
  QPointer<LoyaltyCaptureController> self(this);
  frame::when_or(resolver_(token, phone), this, false, [self](bool attached) {
    self->handing_ = false;
    emit self->changed();
    emit self->resolved(attached);
  });
}

}  // namespace velto::ui::checkout
