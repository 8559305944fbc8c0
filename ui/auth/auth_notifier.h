// The sign-in state of this terminal's sign-in screens: the teller's PIN, the device set-up (code,
// a manager's e-mail sign-in, the branch pick), the kitchen account's sign-out and the
// re-authentication. One `AuthNotifier` per ready scope; a device reset makes a new one.
//
// The notifier keeps no session of its own: the core owns the session, the device configuration
// and the PIN throttle. Every act that may change the session or the device asks the shell to
// re-read the core (`shellRefreshRequested`, which the shell connects to its refresh); a signed-in
// teller leaves the sign-in screen because the core's route changed, never because this navigates.
//
// Guarantees:
//   - Nothing submits while a call runs: `signInTeller`, `reauthenticate`, `authenticateManager`,
//     `activateDevice` and `bindBranch` do nothing while `busy`, and `pushDigit` refuses digits
//     then, so a sixth digit followed by Enter signs in once and a wrong PIN counts once. A bound
//     branch stays busy until the manager's sign-out after it is done.
//   - `pin` holds 0 to 6 ASCII digits; `failCount` only grows.
//   - Every teller sign-in and re-authentication that reaches the core empties the PIN.
//   - A failed call's VeltoError is kept as a UiText carrying it; any other failure of the bridge
//     as the key "err.generic". Offline and transient failures also go to the connectivity
//     refresh; an unauthenticated failure of a call made inside a session (not a sign-in itself)
//     bumps the re-authentication request.
//   - It calls the core of its shared state (the ready scope's handle), else the one handed with
//     `set_core`; with neither every call fails disposed and shows "err.generic".
//   - A reply that arrives after the notifier is gone is dropped.
//   - GUI thread only. The sync reads (device configuration, session, PIN wait) block briefly.
//   - While a PIN wait runs, the wait is read again every second (on the timer source handed with
//     `set_timers`, else a QtTimerSource of its own), so the count on the pad goes down by itself.
//
// | act                 | core calls                                   | on success            | on failure                      |
// |---------------------|----------------------------------------------|-----------------------|---------------------------------|
// | signInTeller        | device_config, sign_in, pin_wait_seconds     | PIN emptied           | PIN emptied, +1 fail, error     |
// |                     |                                              |                       | unless a wait runs              |
// | authenticateManager | login (e-mail), list_branches                | pickBranch, branches  | logout; phase and list kept     |
// | activateDevice      | activate_device (code as typed)              | set-up reset          | error, +1 fail                  |
// | bindBranch          | set_device_branch, logout                    | set-up reset          | error; manager stays signed in  |
// | cancelReconfigure   | device_config, set_device_branch (if bound), | set-up reset          | error; nothing else             |
// |                     | logout                                       |                       |                                 |
// | reauthenticate      | current_session, device_config, login (PIN)  | PIN emptied           | PIN emptied, +1 fail, error     |
// | signOut             | unsubscribe_realtime, logout                 | shell refreshed       | ignored                         |
//
//   AuthNotifier auth;
//   QObject::connect(&auth, &AuthNotifier::shellRefreshRequested, &shell, &Shell::refresh);
//   if (auth.pushDigit("7")) auth.sign_in_teller();
#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "core_bridge/gen/records.h"
#include "core_bridge/reply.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::auth {

namespace AuthEnums {
Q_NAMESPACE
QML_ELEMENT
// The step of device set-up.
enum class SetupPhase : qint32 { Credentials = 0, PickBranch = 1 };
Q_ENUM_NS(SetupPhase)
// The answer of the re-authentication sheet; a sheet closed without one answers none.
enum class ReauthOutcome : qint32 { Resumed = 0, SwitchTeller = 1 };
Q_ENUM_NS(ReauthOutcome)
}  // namespace AuthEnums

using SetupPhase = AuthEnums::SetupPhase;

using ReauthOutcome = AuthEnums::ReauthOutcome;

// "SetupPhase.credentials", "SetupPhase.pickBranch"; "ReauthOutcome.resumed", ...
QString text_form(SetupPhase phase);
QString text_form(ReauthOutcome outcome);

struct AuthState {
  SetupPhase phase = SetupPhase::Credentials;
  bool busy = false;
  std::optional<core_bridge::UiText> error;
  QString pin;
  qint64 fail_count = 0;
  qint64 pin_wait_seconds = 0;
  qint64 config_version = 0;
  QList<core_bridge::BranchView> branches;

  bool operator==(const AuthState&) const = default;
};

class AuthNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The ready scope's shared state: its core, re-authentication request and connectivity refresh.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The device set-up's step as AuthEnums.SetupPhase: 0 credentials, 1 branch pick.
  Q_PROPERTY(int phase READ qml_phase NOTIFY changed)
  // True while a sign-in, activation or branch call runs; nothing submits and no digit lands then.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The last failure to show (a UiText); undefined when none stands.
  Q_PROPERTY(QVariant error READ qml_error NOTIFY changed)
  // How many digits of the PIN are typed, 0 to 6, for the dots; the digits themselves never leave.
  Q_PROPERTY(int pinLength READ pin_length NOTIFY changed)
  // How many PIN sign-ins, re-authentications and device activations failed here; it only grows.
  Q_PROPERTY(qint64 failCount READ fail_count NOTIFY changed)
  // Seconds left before another PIN may be tried after too many wrong ones; 0 when none runs.
  Q_PROPERTY(qint64 pinWaitSeconds READ pin_wait_seconds NOTIFY changed)
  // Moves each time the set-up is reset (device activated, branch bound, set-up cancelled): re-read config.
  Q_PROPERTY(qint64 configVersion READ config_version NOTIFY changed)
  // The manager's branches to bind this terminal to (branchView records); empty until signed in.
  Q_PROPERTY(QList<velto::ui::core_bridge::BranchView> branches READ branches NOTIFY changed)

 public:
  static constexpr int kPinLength = 6;
  static constexpr int kPinMinimum = 4;

  explicit AuthNotifier(QObject* parent = nullptr);

  const AuthState& state() const { return state_; }
  frame::SharedState* shared() const { return shared_; }
  // The ready scope's core, re-authentication request and connectivity refresh (may be unset).
  void set_shared(frame::SharedState* shared);
  // The timer source of the PIN wait's reads (before any wait runs).
  void set_timers(frame::TimerSource* timers) { timers_ = timers; }
  // The core a notifier without a shared state calls (the shared state's core comes first).
  void set_core(core_bridge::CoreHandle core) { core_ = std::move(core); }
  // The screens' reads, sync: the device configuration (an empty object when it cannot be read) and
  // the signed-in person's display name (empty when nobody is or it cannot be read).
  Q_INVOKABLE QVariant readDeviceConfig() const;
  // Whether anyone has signed in on this terminal before (its welcome back).
  Q_INVOKABLE bool readSignedInBefore() const;
  Q_INVOKABLE QString signedInName() const;

  // True exactly when the PIN has just reached six digits (the caller then submits). Refuses
  // anything but one ASCII digit, and every digit while busy, during a PIN wait or at six.
  Q_INVOKABLE bool pushDigit(const QString& digit);
  Q_INVOKABLE void popDigit();
  Q_INVOKABLE void tickPinWait();
  // Empties the PIN, clears the error and busy; the rest stays.
  Q_INVOKABLE void resetEntry();

  // The acts. Each future finishes once the outcome is in the state (at once when the act
  // refuses to start); QML calls the same acts by their camel-case names below.
  QFuture<void> sign_in_teller();
  QFuture<void> authenticate_manager(const QString& email, const QString& password);
  QFuture<void> activate_device(const QString& code);
  QFuture<void> bind_branch(const core_bridge::BranchView& branch);
  QFuture<void> cancel_reconfigure();
  // True on success; reauthFinished carries the outcome too.
  QFuture<bool> reauthenticate();
  QFuture<void> sign_out();

  Q_INVOKABLE void signInTeller() { sign_in_teller(); }
  Q_INVOKABLE void authenticateManager(const QString& email, const QString& password) {
    authenticate_manager(email, password);
  }
  Q_INVOKABLE void activateDevice(const QString& code) { activate_device(code); }
  Q_INVOKABLE void bindBranch(const velto::ui::core_bridge::BranchView& branch) { bind_branch(branch); }
  Q_INVOKABLE void cancelReconfigure() { cancel_reconfigure(); }
  Q_INVOKABLE void reauthenticateNow() { reauthenticate(); }
  Q_INVOKABLE void signOut() { sign_out(); }

  bool busy() const { return state_.busy; }
  int pin_length() const { return static_cast<int>(state_.pin.size()); }
  qint64 fail_count() const { return state_.fail_count; }
  qint64 pin_wait_seconds() const { return state_.pin_wait_seconds; }
  qint64 config_version() const { return state_.config_version; }
  const QList<core_bridge::BranchView>& branches() const { return state_.branches; }
  int qml_phase() const { return static_cast<int>(state_.phase); }
  QVariant qml_error() const { return state_.error ? QVariant::fromValue(*state_.error) : QVariant(); }

 signals:
  void changed();
  void sharedChanged();
  // The shell should re-read route, session, till lock and own till from the core.
  void shellRefreshRequested();
  void reauthFinished(bool ok);

 private:
  // A failure turned into what the screens show, passed on to the scope as the conventions say.
  template <class T>
  core_bridge::UiText capture(const core_bridge::Reply<T>& reply, bool inside_session);
  QFuture<bool> sign_in_pin();
  QFuture<void> quiet_logout();
  void reset_setup();
  void refresh_shell() { emit shellRefreshRequested(); }
  void set_state(AuthState next);
  // The next read of the PIN wait, a second on, while one runs and none is due.
  void schedule_pin_tick();
  // A call starts: busy, and the last failure cleared.
  void set_busy();
  std::optional<QString> device_branch_id() const;
  core_bridge::CoreHandle core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }

  AuthState state_;
  frame::TimerSource* timers_ = nullptr;
  std::uint64_t pin_tick_ = 0;
  QPointer<frame::SharedState> shared_;
  core_bridge::CoreHandle core_;
};

}  // namespace velto::ui::auth
