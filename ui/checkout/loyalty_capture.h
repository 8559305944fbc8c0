// LoyaltyCaptureController: the input of a loyalty card scan or a typed phone number. A barcode scanner types
// into a hidden field like a keyboard; the core tells a member token from a phone from anything
// else (`classify_loyalty_input`). A token is handed off the moment the text becomes one; a phone
// only when submitted (the scanner's Enter, the phone field's Look up). Stray keys are thrown away
// 400 ms after the last one (`clearScanner`), on the frame's timer source.
//
// One hand-off at a time: while it runs, or while the owner is `busy`, input is ignored. The owner
// gives the resolver (C++) that takes the token or the phone; `resolved(attached)` follows.
// GUI thread only.
#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::checkout {

class LoyaltyCaptureController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The owner's busy flag (a look-up of its own running); input is ignored while it is set.
  Q_PROPERTY(bool busy READ busy WRITE set_busy NOTIFY changed)
  // True while a token or phone handed off here is being resolved; input is ignored meanwhile.
  Q_PROPERTY(bool handing READ handing NOTIFY changed)
  // True while the phone field shows instead of the hidden scanner field; false at first.
  Q_PROPERTY(bool phoneMode READ phone_mode NOTIFY changed)

 public:
  using Resolver = std::function<QFuture<bool>(const std::optional<QString>& token, const std::optional<QString>& phone)>;
  explicit LoyaltyCaptureController(QObject* parent = nullptr);
  void set_core(core_bridge::CoreHandle core) { core_ = std::move(core); }
  void set_timers(frame::TimerSource* timers) { timers_ = timers; }
  void set_resolver(Resolver resolver) { resolver_ = std::move(resolver); }

  // Every change of the hidden scanner field; its Enter.
  Q_INVOKABLE void scannerChanged(const QString& text);
  Q_INVOKABLE void scannerSubmitted(const QString& text);
  // Phone mode's Look up (button or submit).
  Q_INVOKABLE void lookUpPhone(const QString& text);
  Q_INVOKABLE void toggleMode();

  bool busy() const { return busy_; }
  void set_busy(bool busy);
  bool handing() const { return handing_; }
  bool phone_mode() const { return phone_mode_; }

 signals:
  void changed();
  // The hidden field is to be emptied.
  void clearScanner();
  // The owner's busy flag went off in scanner mode: the scanner field takes the focus again.
  void refocus();
  void resolved(bool attached);

 private:
  void offer(const QString& text, bool complete);
  void cancel_clear();
  void hand_off(const std::optional<QString>& token, const std::optional<QString>& phone);

  core_bridge::CoreHandle core_;
  QPointer<frame::TimerSource> timers_;
  std::unique_ptr<frame::QtTimerSource> own_timers_;
  Resolver resolver_;
  std::optional<std::uint64_t> clear_timer_;
  bool busy_ = false, handing_ = false, phone_mode_ = false;
};

}  // namespace velto::ui::checkout
