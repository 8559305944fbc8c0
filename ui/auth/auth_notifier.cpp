/*
 * Runs the sign-in, device set-up and re-authentication acts as asynchronous core calls over a
 * single AuthState. An act typically marks the state busy, sends its request, and in the reply
 * copies the state, edits the copy and stores it through set_state, which emits one change and
 * keeps the PIN wait ticking. Failures pass through capture, which also informs the shared state.
 * The promise is finished after the state is stored, so whoever awaits the future reads the
 * settled outcome. Replies copy state_ afresh because it may have moved while the call ran.
 */
#include "auth/auth_notifier.h"

#include <QPromise>

#include <chrono>
#include <memory>
#include <utility>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::auth {

using core_bridge::BranchView;
using core_bridge::CoreHandle;
using core_bridge::LoginRequest;
using core_bridge::Reply;
using core_bridge::UiText;
using core_bridge::VeltoError;
namespace api = core_bridge::api;
namespace CoreEnums = core_bridge::CoreEnums;

namespace auth_notifier_detail {

// Shared because QPromise can only be moved, while the reply handlers that finish it are copied
// and nested. If a handler is dropped without running, the last reference goes and QPromise
// cancels the future, so a waiter is not left hanging.
template <class T>
std::shared_ptr<QPromise<T>> started_promise() {
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  return promise;
}

void finish(QPromise<void>& promise) { promise.finish(); }

// The result must be added before finish, since a finished promise accepts none.
void finish(QPromise<bool>& promise, bool value) {
  promise.addResult(value);
  promise.finish();
}

// An already finished future, for acts that refuse to start; it stays valid after the local
// promise is gone.
QFuture<void> done_now() {
  QPromise<void> promise;
  promise.start();
  promise.finish();
  return promise.future();
}

// Compares with the range '0' to '9' directly, since QChar::isDigit also accepts the digits of
// other scripts. Empty text and "12" fail on the size.
bool is_ascii_digit(const QString& text) {
  return text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}

}  // namespace auth_notifier_detail

namespace d = auth_notifier_detail;

QString text_form(SetupPhase phase) {
  return phase == SetupPhase::PickBranch ? QStringLiteral("SetupPhase.pickBranch")
                                         : QStringLiteral("SetupPhase.credentials");
}

QString text_form(ReauthOutcome outcome) {
  return outcome == ReauthOutcome::SwitchTeller ? QStringLiteral("ReauthOutcome.switchTeller")
                                                : QStringLiteral("ReauthOutcome.resumed");
}

AuthNotifier::AuthNotifier(QObject* parent) : QObject(parent) {}

// shared_ is a QPointer and becomes null if the shared state is destroyed first, which is why its
// users test it before each use.
void AuthNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  emit sharedChanged();
}

void AuthNotifier::set_busy() {
  AuthState next = state_;
  next.busy = true;
  next.error.reset();
  set_state(std::move(next));
}

// The one place that replaces state_. An equal state emits nothing, and the new one is stored
// before the signal, so slots read the new values. Scheduling here starts the countdown whichever
// act brought the wait in.
void AuthNotifier::set_state(AuthState next) {
  if (next == state_) return;
  state_ = std::move(next);
  schedule_pin_tick();
  emit changed();
}

// pin_tick_ is non-zero while a timer is pending, which keeps it to one timer at a time. A wait of
// 0 arms nothing, and that ends the chain.
void AuthNotifier::schedule_pin_tick() {
  if (state_.pin_wait_seconds < 1 || pin_tick_ != 0) return;
  if (timers_ == nullptr) timers_ = new frame::QtTimerSource(this);
  pin_tick_ = timers_->start(this, std::chrono::seconds(1), [this] {
    // Cleared first, or the scheduling inside set_state would take this fired timer for a pending
    // one. If the wait goes from 3 to 2, set_state arms the next tick and the call below finds it
    // pending; if the wait reads 3 again, set_state is not reached and the call below arms it.
    pin_tick_ = 0;
    tickPinWait();
    schedule_pin_tick();
  });
}

// inside_session tells a session that has lapsed from credentials that were refused: an
// unauthenticated answer to a sign-in must not ask for re-authentication.
template <class T>
UiText AuthNotifier::capture(const Reply<T>& reply, bool inside_session) {
  if (const VeltoError* error = reply.error()) {
    if (shared_) {
      shared_->connectivity_refresh()->report_error(*error);
      if (inside_session && error->kind == VeltoError::Kind::Unauthenticated) {
        // The core is asked whether it still holds a session, because without one there is nobody
        // to re-authenticate.
        Reply<std::optional<core_bridge::SessionSnapshot>> session = api::current_session(core());
        if (session.ok() && session.value().has_value()) shared_->reauth_request()->bump();
      }
    }
    return UiText::of_error(*error);
  }
  if (const core_bridge::Fault* fault = reply.fault()) {
    qWarning("sign-in: the bridge failed: %s", qPrintable(fault->message));
  }
  return UiText::of_key(QStringLiteral("err.generic"));
}

QVariant AuthNotifier::readDeviceConfig() const {
  Reply<core_bridge::DeviceConfigView> config = api::device_config(core());
  // An empty map rather than an invalid variant, so QML can read a property of it and get
  // undefined.
  return config.ok() ? QVariant::fromValue(config.value()) : QVariant(QVariantMap());
}

bool AuthNotifier::readSignedInBefore() const {
  const Reply<bool> before = api::signed_in_before(core());
  return before.ok() && before.value();
}

QString AuthNotifier::signedInName() const {
  Reply<std::optional<core_bridge::SessionSnapshot>> session = api::current_session(core());
  return session.ok() && session.value().has_value() ? session.value()->display_name : QString();
}

// Empty both when the configuration cannot be read and when no branch is set; the request is sent
// without a branch in either case.
std::optional<QString> AuthNotifier::device_branch_id() const {
  Reply<core_bridge::DeviceConfigView> config = api::device_config(core());
  if (!config.ok()) return std::nullopt;
  return config.value().branch_id;
}

bool AuthNotifier::pushDigit(const QString& digit) {
  if (!d::is_ascii_digit(digit)) return false;
  if (state_.busy || state_.pin_wait_seconds >= 1 || state_.pin.size() >= kPinLength) return false;
  AuthState next = state_;
  next.pin += digit;
  // A new digit clears the last failure, while popDigit leaves it standing.
  next.error.reset();
  set_state(std::move(next));
  return state_.pin.size() == kPinLength;
}

void AuthNotifier::popDigit() {
  if (state_.pin.isEmpty()) return;
  AuthState next = state_;
  next.pin.chop(1);
  set_state(std::move(next));
}

void AuthNotifier::tickPinWait() {
  Reply<quint32> wait = api::pin_wait_seconds(core());
  // A failed read counts as 0, which ends the shown wait and lets digits in again; the core still
  // judges the next PIN.
  const qint64 seconds = wait.ok() ? wait.value() : 0;
  if (seconds == state_.pin_wait_seconds) return;
  AuthState next = state_;
  next.pin_wait_seconds = seconds;
  set_state(std::move(next));
}

void AuthNotifier::resetEntry() {
  AuthState next = state_;
  next.pin.clear();
  next.error.reset();
  next.busy = false;
  set_state(std::move(next));
}

QFuture<void> AuthNotifier::sign_in_teller() {
  // A second submit while the first runs (Enter after the sixth digit) is the same attempt.
  if (state_.busy) return d::done_now();
  // A PIN of three digits or fewer is refused without a core call. It still raises fail_count, and
  // the digits stay so the teller can go on typing.
  if (state_.pin.size() < kPinMinimum) {
    AuthState next = state_;
    next.error = UiText::of_key(QStringLiteral("login.pin_too_short"));
    next.fail_count += 1;
    set_state(std::move(next));
    return d::done_now();
  }
  return frame::mapped(sign_in_pin(), [](bool) {});
}

// Expects the caller to have checked busy and the PIN's length; sign_in_teller does both.
QFuture<bool> AuthNotifier::sign_in_pin() {
  auto promise = d::started_promise<bool>();
  set_busy();

  LoginRequest request;
  request.mode = CoreEnums::LoginMode::Pin;
  request.pin = state_.pin;
  request.branch_id = device_branch_id();
  frame::when(api::sign_in(core(), request), this,
           [this, promise](Reply<core_bridge::SessionSnapshot> reply) {
             std::optional<UiText> failure;
             if (!reply.ok()) failure = capture(reply, false);
             refresh_shell();
             Reply<quint32> wait = api::pin_wait_seconds(core());
             const qint64 seconds = wait.ok() ? wait.value() : 0;
             // Copied after refresh_shell, whose slots may run at once and change the state; an
             // earlier copy would overwrite what they did. Busy still stands during the refresh,
             // so a slot cannot submit again.
             AuthState out = state_;
             out.busy = false;
             out.pin_wait_seconds = seconds;
             // While a wait runs the form shows the wait in place of the error.
             out.error = seconds == 0 ? failure : std::nullopt;
             out.pin.clear();
             // Counts even when a wait hides the error, so a screen that watches failCount still
             // notices the refusal.
             if (failure) out.fail_count += 1;
             set_state(std::move(out));
             d::finish(*promise, !failure.has_value());
           });
  return promise->future();
}

// Two calls in a row, login and then the branch list, under one busy period. Both end in settle,
// on failure by way of fail.
QFuture<void> AuthNotifier::authenticate_manager(const QString& email, const QString& password) {
  if (state_.busy) return d::done_now();
  auto promise = d::started_promise<void>();
  set_busy();

  // The end of the act, success or failure: the shell re-reads, then one state change.
  auto settle = [this, promise](std::optional<UiText> failure, QList<BranchView> branches) {
    refresh_shell();
    AuthState out = state_;
    out.busy = false;
    out.error = failure;
    if (!failure) {
      out.phase = SetupPhase::PickBranch;
      out.branches = std::move(branches);
    }
    set_state(std::move(out));
    d::finish(*promise);
  };
  // A failed step signs the manager out again, so no half-made session stays on the terminal.
  auto fail = [this, settle](UiText failure) {
    // The state settles only after the logout has ended. Busy holds until then, so a new attempt
    // cannot open a session that this logout would close.
    frame::when(quiet_logout(), this, [settle, failure] { settle(failure, {}); });
  };

  LoginRequest request;
  request.mode = CoreEnums::LoginMode::Email;
  // The e-mail loses surrounding spaces, but the password goes as typed, since a space may belong
  // to it.
  request.email = email.trimmed();
  request.password = password;
  frame::when(api::login(core(), request), this,
           [this, settle, fail](Reply<core_bridge::SessionSnapshot> login) {
             if (!login.ok()) return fail(capture(login, false));
             frame::when(api::list_branches(core()), this,
                      [this, settle, fail](Reply<QList<BranchView>> listed) {
                        // capture runs before fail starts the logout, so its session check can
                        // still find the manager's session.
                        if (!listed.ok()) return fail(capture(listed, true));
                        settle(std::nullopt, listed.value());
                      });
           });
  return promise->future();
}

QFuture<void> AuthNotifier::activate_device(const QString& code) {
  if (state_.busy) return d::done_now();
  auto promise = d::started_promise<void>();
  set_busy();
  frame::when(api::activate_device(core(), code), this, [this, promise](Reply<BranchView> reply) {
    AuthState out = state_;
    out.busy = false;
    if (reply.ok()) {
      // This copy was made before the reset, so it has to be stored first. Stored after
      // reset_setup, it would bring back the old phase, branches and config_version.
      set_state(std::move(out));
      reset_setup();
      refresh_shell();
    } else {
      out.error = capture(reply, false);
      out.fail_count += 1;
      set_state(std::move(out));
    }
    d::finish(*promise);
  });
  return promise->future();
}

QFuture<void> AuthNotifier::bind_branch(const BranchView& branch) {
  if (state_.busy) return d::done_now();
  auto promise = d::started_promise<void>();
  set_busy();
  frame::when(api::set_device_branch(core(), branch.id, branch.name), this,
           [this, promise](Reply<core_bridge::Unit> reply) {
             if (!reply.ok()) {
               AuthState out = state_;
               out.busy = false;
               // Made under the manager's session, so an unauthenticated answer here can ask for
               // re-authentication.
               out.error = capture(reply, true);
               set_state(std::move(out));
               d::finish(*promise);
               return;
             }
             // The manager's session ends here; tellers now sign in with their PIN. The list stays
             // busy until then, so a second row tapped meanwhile binds nothing.
             frame::when(quiet_logout(), this, [this, promise] {
               AuthState out = state_;
               out.busy = false;
               set_state(std::move(out));
               reset_setup();
               refresh_shell();
               d::finish(*promise);
             });
           });
  return promise->future();
}

QFuture<void> AuthNotifier::cancel_reconfigure() {
  auto promise = d::started_promise<void>();
  // The common end of both paths: sign the manager out, then reset the set-up and have the shell
  // re-read.
  auto leave = [this, promise] {
    frame::when(quiet_logout(), this, [this, promise] {
      reset_setup();
      refresh_shell();
      d::finish(*promise);
    });
  };
  Reply<core_bridge::DeviceConfigView> config = api::device_config(core());
  // A failed read, no branch id and an empty id all count as unbound; there is then no branch to
  // bind again, so the act goes straight to the logout.
  const bool bound = config.ok() && config.value().branch_id && !config.value().branch_id->isEmpty();
  if (!bound) {
    leave();
    return promise->future();
  }
  // Binding the branch the device already has ends the reconfiguration in the core.
  frame::when(api::set_device_branch(core(), *config.value().branch_id, config.value().branch_name), this,
           [this, promise, leave](Reply<core_bridge::Unit> reply) {
             if (!reply.ok()) {
               AuthState out = state_;
               out.error = capture(reply, true);
               set_state(std::move(out));
               d::finish(*promise);
               return;
             }
             leave();
           });
  return promise->future();
}

// The two refusals differ. While busy the future gives false and nothing is emitted; a PIN that is
// too short also raises fail_count and emits reauthFinished(false), without setting an error.
QFuture<bool> AuthNotifier::reauthenticate() {
  auto promise = d::started_promise<bool>();
  if (state_.busy) {
    d::finish(*promise, false);
    return promise->future();
  }
  if (state_.pin.size() < kPinMinimum) {
    AuthState next = state_;
    next.fail_count += 1;
    set_state(std::move(next));
    d::finish(*promise, false);
    emit reauthFinished(false);
    return promise->future();
  }
  Reply<std::optional<core_bridge::SessionSnapshot>> session = api::current_session(core());
  // The name of the session's teller goes with the PIN in the request. It is empty when no session
  // can be read.
  const QString name = session.ok() && session.value() ? session.value()->display_name : QString();

  set_busy();

  LoginRequest request;
  request.mode = CoreEnums::LoginMode::Pin;
  request.name = name;
  request.pin = state_.pin;
  request.branch_id = device_branch_id();
  // The online sign-in only: the paused session needs a fresh token, which no offline check gives.
  frame::when(api::login(core(), request), this, [this, promise](Reply<core_bridge::SessionSnapshot> reply) {
    std::optional<UiText> failure;
    if (!reply.ok()) failure = capture(reply, false);
    refresh_shell();
    AuthState out = state_;
    out.busy = false;
    out.error = failure;
    out.pin.clear();
    if (failure) out.fail_count += 1;
    set_state(std::move(out));
    d::finish(*promise, !failure.has_value());
    // Comes last, so a slot that closes the sheet finds the state stored and the future finished.
    emit reauthFinished(!failure.has_value());
  });
  return promise->future();
}

// Leaves the notifier's own state alone: it neither waits for busy nor sets it. The subscription
// is dropped first, while the session has not yet been logged out.
QFuture<void> AuthNotifier::sign_out() {
  auto promise = d::started_promise<void>();
  // A failure to drop the subscription changes nothing for the sign-out.
  (void)api::unsubscribe_realtime(core());
  frame::when(quiet_logout(), this, [this, promise] {
    refresh_shell();
    d::finish(*promise);
  });
  return promise->future();
}

QFuture<void> AuthNotifier::quiet_logout() {
  // Any failure is ignored: the caller goes on either way.
  return frame::mapped(api::logout(core(), false), [](Reply<core_bridge::Unit>) {});
}

// Keeps the PIN, busy and fail_count. Because config_version moves, the new state always differs
// from the old, so changed is emitted even if the set-up was already at its first step.
void AuthNotifier::reset_setup() {
  AuthState next = state_;
  next.phase = SetupPhase::Credentials;
  next.branches.clear();
  next.error.reset();
  next.config_version += 1;
  set_state(std::move(next));
}

}  // namespace velto::ui::auth
