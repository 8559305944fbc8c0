// One opening of a till: the float the teller counts (the last close's count prefilled), a reason
// when it differs, the notices above the form (the own till open on another device, bills left
// open) and the force close of that other device's till.
//
// Start: the shell's reconcile, then at once: the suggestion (again after a second reconcile when
// the session is online), check_till_elsewhere and open_bills_notice; and the connection state.
// The form's `restart` (the own till gone, so the form shows again) starts a new opening the same
// way, the connection state aside: what the teller typed for the last one goes with it.
//
// | submit(reason)                            | what happens                                        |
// |-------------------------------------------|-----------------------------------------------------|
// | a reason is needed and is blank (trimmed) | error "till.opening_reason_required", no call        |
// | the shell already holds an own till       | the till-already-open tick, the shell re-read, no call|
// | otherwise                                 | open_till(opening, the reason as typed or none)      |
// | -> open elsewhere                         | the panel shows, the button is off, no shell re-read |
// | -> opened (or already open here)          | (the tick,) the shell re-read: the form goes         |
// | -> refused / failed                       | the core's words / "err.generic"; busy cleared       |
// signOut (switch teller): unsubscribe_realtime, lan_stop, logout(false) (failures ignored), then
// the shell re-read, which goes to sign-in.
// A reason is needed when the suggestion is at least 1 and the opening differs from it. A
// suggestion fills only an untouched (0) opening, never what the teller typed.
//
// Guarantees: an answer after the model is gone changes nothing (but an opening that went through
// still re-reads the shell). GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"
#include "till/till_shell.h"

namespace velto::ui::till {

// Whether an opening of `opening` against the suggestion `suggested` needs a reason.
inline bool opening_needs_reason(qint64 suggested, qint64 opening) { return suggested >= 1 && opening != suggested; }

class OpenTillNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state: its core, and the till-already-open tick.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The shell (a TillShell): reconciled at the start, re-read once the till opened.
  Q_PROPERTY(QObject* shell READ shell WRITE set_shell NOTIFY sharedChanged)
  // The user's own till open on another device (TillElsewhereView); undefined when none is.
  Q_PROPERTY(QVariant elsewhere READ elsewhere_value NOTIFY changed)
  // The open-bills notice above the form (OpenBillsNoticeView); undefined when there is none.
  Q_PROPERTY(QVariant notice READ notice_value NOTIFY changed)
  // The user may force-close that other device's till ("till.force_close").
  Q_PROPERTY(bool canForceClose READ can_force_close NOTIFY changed)
  // The force close of the till open elsewhere is in flight.
  Q_PROPERTY(bool forceClosing READ force_closing NOTIFY changed)
  // The opening float in minor units as typed; the suggestion fills it while it is 0.
  Q_PROPERTY(qint64 openingMinor READ opening_minor WRITE set_amount NOTIFY changed)
  // The suggested float in minor units (the last close's count); 0 when there is none.
  Q_PROPERTY(qint64 suggestedMinor READ suggested_minor NOTIFY changed)
  // The opening differs from a suggestion of at least 1: a reason must be typed.
  Q_PROPERTY(bool reasonRequired READ reason_required NOTIFY changed)
  // The opening is being sent.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // Why the opening was refused or failed, as a UiText; undefined when none.
  Q_PROPERTY(QVariant error READ error_value NOTIFY changed)
  // The session reaches the server, as of the last connection read (true until read).
  Q_PROPERTY(bool online READ online NOTIFY changed)
  // The session's currency code ("" without a session).
  Q_PROPERTY(QString currency READ currency NOTIFY changed)

 public:
  explicit OpenTillNotifier(QObject* parent = nullptr) : QObject(parent) {}
  // Over a core, the scope's shared state (may be null) and the shell; starts at once.
  OpenTillNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* shell, QObject* parent = nullptr);

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  QObject* shell() const { return shell_; }
  void set_shell(QObject* shell);

  const std::optional<core_bridge::TillElsewhereView>& elsewhere() const { return elsewhere_; }
  QVariant elsewhere_value() const { return elsewhere_ ? QVariant::fromValue(*elsewhere_) : QVariant(); }
  const std::optional<core_bridge::OpenBillsNoticeView>& notice() const { return notice_; }
  QVariant notice_value() const { return notice_ ? QVariant::fromValue(*notice_) : QVariant(); }
  bool can_force_close() const { return can_force_close_; }
  bool force_closing() const { return force_closing_; }
  qint64 opening_minor() const { return opening_; }
  qint64 suggested_minor() const { return suggested_; }
  bool reason_required() const { return opening_needs_reason(suggested_, opening_); }
  bool busy() const { return busy_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant error_value() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }
  bool online() const { return online_; }
  QString currency() const;

  // The amount typed (minor units; an empty entry is 0).
  Q_INVOKABLE void set_amount(qint64 minor);
  Q_INVOKABLE void submit(const QString& reason);
  Q_INVOKABLE void forceCloseElsewhere(const QString& reason);
  // Probes the server and reads the connection state again; back online, the till is reconciled.
  Q_INVOKABLE void refreshConnectivity();
  // Signs the teller out without ending a shift, so another person signs in (switch teller).
  Q_INVOKABLE void signOut();
  // A stamp as the core writes it for a row ("" for none; the stamp itself when it does not read).
  Q_INVOKABLE QString stamp(const QString& at) const;
  // The form shows again (the own till closed, here or elsewhere): a new opening, as the first one
  // starts (the float untouched, the last close's count read again, the notices read again);
  // answers due to the one before are dropped.
  Q_INVOKABLE void restart();

 signals:
  void changed();
  void sharedChanged();

 private:
  core_bridge::CoreHandle core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }
  TillShell* till_shell() const { return dynamic_cast<TillShell*>(shell_.data()); }
  void start();
  void prime();
  template <class F>
  void reconcile(F then);
  void load_prefill();
  void read_suggested(std::function<void()> then);
  void apply_suggested(qint64 suggested);
  void load_notice();
  void check_elsewhere(std::function<void()> then = {});
  void reflect_status();
  void already_open();

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  QPointer<QObject> shell_;
  QMetaObject::Connection pulse_;
  bool started_ = false;

  std::optional<core_bridge::TillElsewhereView> elsewhere_;
  std::optional<core_bridge::OpenBillsNoticeView> notice_;
  bool can_force_close_ = false;
  bool force_closing_ = false;
  qint64 opening_ = 0;
  qint64 suggested_ = 0;
  bool busy_ = false;
  std::optional<core_bridge::UiText> error_;
  bool online_ = true;
  // Moves with each restart: an answer read for an earlier opening is dropped.
  int generation_ = 0;
};

}  // namespace velto::ui::till
