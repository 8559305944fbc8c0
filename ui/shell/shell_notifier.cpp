/*
 * Keeps a snapshot of the core's route, session, till lock and own till, and tells its watchers
 * when that snapshot differs. Drawer ticks, language changes, refreshes and till reconciles all
 * end in `reread`, which compares a fresh read with `state_`, stores it if it differs, then
 * derives the roles and signals. A lock that is checking sends ticks through the server first, and
 * a one-second timer repeats this until the check ends.
 */
#include "shell/shell_notifier.h"

#include <QDebug>
#include <QPointer>
#include <QPromise>

#include <chrono>
#include <memory>

#include "core_bridge/gen/stubs.h"
#include "design_system/texts.h"
#include "frame/calls.h"
#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::shell {

using core_bridge::CoreEnums::AppRoute;
namespace api = core_bridge::api;

bool same_shell_state(const ShellState& a, const ShellState& b) {
  return a.route == b.route && a.session == b.session && a.till_lock == b.till_lock &&
         a.own_open_till == b.own_open_till;
}

core_bridge::TillLockView unlocked_till_lock() {
  core_bridge::TillLockView lock;
  lock.locked = false;
  lock.can_open = true;
  lock.teller_mode = false;
  return lock;
}

// Each of the four reads fails on its own, so one result can mix fresh and older fields. With a
// null `previous`, a failed read leaves the field's default: the Login route, no session, no till.
ShellState read_shell_state(const core_bridge::CoreHandle& core, const ShellState* previous) {
  ShellState next;
  auto lock = api::till_lock(core);
  next.till_lock = lock.ok() ? std::move(lock.value()) : unlocked_till_lock();
  auto till = api::own_open_till(core);
  if (till.ok()) {
    next.own_open_till = std::move(till.value());
  } else if (previous != nullptr) {
    next.own_open_till = previous->own_open_till;
  }
  auto route = api::app_route(core);
  if (route.ok()) {
    next.route = route.value();
  } else {
    qWarning("shell: the route could not be read; the route before stays");
    if (previous != nullptr) next.route = previous->route;
  }
  auto session = api::current_session(core);
  if (session.ok()) {
    next.session = std::move(session.value());
  } else {
    qWarning("shell: the session could not be read; the session before stays");
    if (previous != nullptr) next.session = previous->session;
  }
  return next;
}

QString route_name(AppRoute route) {
  switch (route) {
    case AppRoute::DeviceSetup: return QStringLiteral("device_setup");
    case AppRoute::Login: return QStringLiteral("login");
    case AppRoute::OpenTill: return QStringLiteral("open_till");
    case AppRoute::Order: return QStringLiteral("order");
    case AppRoute::WaiterTickets: return QStringLiteral("waiter_tickets");
  }
  // Reached only by a value outside the five named routes.
  return QStringLiteral("login");
}

ShellNotifier::ShellNotifier(core_bridge::CoreHandle core, frame::TickNotifier* drawer_tick,
                             std::function<void()> rearm, CapabilityTest can, QObject* parent)
    : QObject(parent), core_(std::move(core)), rearm_(std::move(rearm)), can_(std::move(can)) {
  // No signal goes out for this first read: roles are derived directly and `reads_` becomes 1.
  state_ = read_shell_state(core_, nullptr);
  ++reads_;
  derive_roles();
  if (drawer_tick != nullptr) connect(drawer_tick, &frame::TickNotifier::changed, this, &ShellNotifier::follow_tick);
  // The lock's title and message are the core's, in the language in force: read again when the
  // language changes, so an English lock never stays on an Arabic screen.
  connect(Texts::instance(), &Texts::revisionChanged, this, &ShellNotifier::reread);
}

// A failed lock read yields an unlocked lock, so it also ends the check.
bool ShellNotifier::till_checking() const {
  return state_.till_lock.locked && state_.till_lock.reason == QLatin1String("checking");
}

void ShellNotifier::follow_tick() {
  if (till_checking()) {
    reconcile_till();
  } else {
    reread();
  }
}

void ShellNotifier::set_timers(frame::TimerSource* timers) {
  // The id belongs to the old source, so it must be cancelled there before the pointer is
  // replaced.
  if (timers_ && check_timer_ != 0) timers_->cancel(check_timer_);
  check_timer_ = 0;
  timers_ = timers;
  follow_check();
}

void ShellNotifier::follow_check() {
  if (!timers_) return;
  if (!till_checking()) {
    if (check_timer_ != 0) timers_->cancel(check_timer_);
    check_timer_ = 0;
  } else if (check_timer_ == 0) {
    check_timer_ = timers_->start(this, std::chrono::seconds(1), [this] {
      // Cleared first, or `follow_check` would take the fired timer as still pending and start no
      // other. The next one starts after the reconcile's re-read, so the wait for the reply adds
      // to the one second.
      check_timer_ = 0;
      follow_tick();
    });
  }
}

// Judged by the route alone: a session at DeviceSetup still gives false.
bool ShellNotifier::signed_in() const {
  return state_.route == AppRoute::OpenTill || state_.route == AppRoute::Order ||
         state_.route == AppRoute::WaiterTickets;
}

QVariant ShellNotifier::session_value() const {
  return state_.session ? QVariant::fromValue(*state_.session) : QVariant();
}

void ShellNotifier::derive_roles() {
  // Calling an empty `std::function` throws, so a test that denies everything takes its place.
  const CapabilityTest can = can_ ? can_ : CapabilityTest([](const QString&) { return false; });
  teller_ = state_.session.has_value() && shell_kind_of(can) == ShellKind::teller;
  // Asked only at the device set-up route: at the login route a kitchen account signs in as anyone.
  kitchen_only_ = state_.route == AppRoute::DeviceSetup && state_.session.has_value() && is_kitchen_only(can);
}

void ShellNotifier::reread() {
  ShellState next = read_shell_state(core_, &state_);
  ++reads_;
  emit readsChanged();
  const bool same = same_shell_state(next, state_);
  if (!same) state_ = std::move(next);
  // Must run before the early return: a lock still checking often reads the same, and the next
  // timer has to start all the same.
  follow_check();
  if (same) return;
  // Comes before the signal so that listeners read roles that match the new state.
  derive_roles();
  emit changed();
}

void ShellNotifier::refresh() {
  reread();
  // Runs even when the re-read found nothing different.
  if (rearm_) rearm_();
}

QFuture<void> ShellNotifier::reconcile_till() {
  QPointer<ShellNotifier> self(this);
  // A `QPromise` cannot be copied, so it is shared to outlive this call until the reply comes.
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  QFuture<void> finished = done->future();
  // The reply comes on the GUI thread; the continuation runs where it comes, guarded by `self`.
  frame::when(api::refresh_till(core_), [self, done](const core_bridge::Reply<std::optional<core_bridge::TillView>>&) {
                                  // The server's answer does not matter here: the core keeps what it
                                  // learnt, the shell re-reads.
                                  if (self) self->reread();
                                  // Outside the `self` test, so a waiting caller is released even
                                  // when the notifier is gone.
                                  done->finish();
                                });
  return finished;
}

void ShellNotifier::reconcileTillThen(const QJSValue& done) {
  QPointer<ShellNotifier> self(this);
  frame::when(reconcile_till(), this, [self, done]() mutable {
    if (self && done.isCallable()) done.call();
  });
}

}  // namespace velto::ui::shell
