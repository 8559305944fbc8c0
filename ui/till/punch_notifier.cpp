/*
 * Reduces typed text to a PIN, sends it to the core and turns the answer into state or a signal.
 * set_pin keeps the filtered text, go() sends that copy, and the callback bound to the notifier
 * handles the reply. The PIN, busy and the error share one change signal, so go() and its callback
 * set them all before emitting it.
 */
#include "till/punch_notifier.h"

#include "core_bridge/gen/stubs.h"
#include "design_system/motion.h"
#include "frame/calls.h"

namespace velto::ui::till {

namespace api = core_bridge::api;
using core_bridge::Reply;
using core_bridge::TillPunchView;
using core_bridge::UiText;
using core_bridge::VeltoError;

QString pin_digits(const QString& typed, int max) {
  QString out;
  for (const QChar c : typed) {
    // The limit counts digits kept, not characters typed: "12a3 4" is six characters but gives the
    // four digits 1234.
    if (out.size() >= max) break;
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') out.append(c);
    else if (u >= 0x0660 && u <= 0x0669) out.append(QChar(u'0' + (u - 0x0660)));
    else if (u >= 0x06F0 && u <= 0x06F9) out.append(QChar(u'0' + (u - 0x06F0)));
  }
  return out;
}

bool till_wenra_on(const core_bridge::CoreHandle& core) {
  const Reply<bool> r = api::till_wenra_on(core);
  return !r.ok() || r.value();
}

void PunchNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  emit sharedChanged();
}

void PunchNotifier::set_pin(const QString& typed) {
  const QString next = pin_digits(typed);
  if (next == pin_) {
    // The field may hold more than the model kept (a 7th digit): it reads the model back.
    if (next != typed) emit changed();
    return;
  }
  pin_ = next;
  emit changed();
}

void PunchNotifier::go() {
  if (busy_) return;
  if (pin_.trimmed().size() <= 3) return;
  busy_ = true;
  error_.reset();
  emit changed();
  frame::when(api::till_punch(core(), pin_), this, [this](Reply<TillPunchView> r) {
    if (r.ok()) {
      emit punched(r.value().message);
      return;
    }
    if (const VeltoError* error = r.error()) {
      Haptics::instance()->warning();
      if (shared_) shared_->connectivity_refresh()->report_error(*error);
      error_ = error->kind == VeltoError::Kind::Offline
                   ? UiText::of_key(QStringLiteral("staff.till_punch_needs_connection"))
                   : UiText::of_error(*error);
    } else {
      // Not the core's refusal (the bridge failed): the sheet must not stay busy for ever.
      error_ = UiText::of_key(QStringLiteral("err.generic"));
    }
    busy_ = false;
    // With the PIN empty, go() returns at its length check until at least four digits are typed
    // again.
    pin_.clear();
    emit changed();
  });
}

}  // namespace velto::ui::till
