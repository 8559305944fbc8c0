// The till punch sheet's state: a staff member clocks in or out with their PIN (till_punch), the
// attendance module answering with who and when.
//
// | go() with          | what happens                                                           |
// |--------------------|------------------------------------------------------------------------|
// | busy               | nothing                                                                |
// | 3 digits or fewer  | nothing, no message                                                    |
// | 4 to 6 digits      | busy, the error cleared, till_punch with the PIN                       |
// | -> a punch         | `punched(message)`; busy stays (the sheet closes)                      |
// | -> offline         | the warning haptic, "staff.till_punch_needs_connection", PIN emptied    |
// | -> another refusal | the warning haptic, the core's words, PIN emptied                      |
// | -> any other fault | "err.generic", PIN emptied                                             |
// Every failure clears busy, so the sheet can be used again.
//
// Guarantees: the PIN holds digits only (Arabic-Indic ones folded), at most 6; it is never logged.
// An answer after the model is gone is dropped. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"

namespace velto::ui::till {

// The PIN as the field keeps it: digits only (Arabic-Indic and Persian digits as ASCII), at most
// `max` of them.
QString pin_digits(const QString& typed, int max = 6);
// Whether the drawer home offers "Clock in/out": the core's answer, true when the question fails.
bool till_wenra_on(const core_bridge::CoreHandle& core);

class PunchNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state whose core takes the punch; null: the core the notifier was made with.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The PIN as typed: digits only (Arabic-Indic ones as ASCII), at most 6; emptied after a failure.
  Q_PROPERTY(QString pin READ pin WRITE set_pin NOTIFY changed)
  // A punch is in flight (it stays so after a punch, as the sheet closes).
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // A UiText when the last punch failed, else undefined.
  Q_PROPERTY(QVariant error READ error_value NOTIFY changed)
 public:
  explicit PunchNotifier(QObject* parent = nullptr) : QObject(parent) {}
  explicit PunchNotifier(core_bridge::CoreHandle core, QObject* parent = nullptr)
      : QObject(parent), core_(std::move(core)) {}

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  QString pin() const { return pin_; }
  void set_pin(const QString& typed);
  bool busy() const { return busy_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant error_value() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }

  Q_INVOKABLE void go();

 signals:
  void changed();
  void sharedChanged();
  // The core's message ("… clocked in at …"): the sheet closes and the modal shows it.
  void punched(const QString& message);

 private:
  core_bridge::CoreHandle core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  QString pin_;
  bool busy_ = false;
  std::optional<core_bridge::UiText> error_;
};

}  // namespace velto::ui::till
