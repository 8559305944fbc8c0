// The shell state of the signed-in program: the core's route, the session, the till lock and the
// user's own open till, read from the core in that order by four sync calls, and the roles derived
// from the session. The route host and the role shell watch it; every act that can change it asks
// for `refresh` (sign-in, sign-out, a charge, a refund, a void, a cash movement, a till close, an
// outbox retry), and the drawer tick re-reads it.
//
// Reading, with the state before when there is one:
// | Step | Call          | When it fails                                                         |
// |------|---------------|-----------------------------------------------------------------------|
// | 1    | till_lock     | a lock that does not lock: false, three empty texts, true, false, none |
// | 2    | own_open_till | none at first; afterwards the till known before is kept               |
// | 3    | app_route     | the route before is kept (login at first), with a warning in the log  |
// | 4    | current_session | the session before is kept, with a warning in the log               |
//
// Guarantees:
//   - A re-read that finds the four fields equal to the ones before keeps the state: no signal, so
//     no screen rebuilds.
//   - While the lock says "checking" (a sign-in named the user's open till before the terminal's
//     first pull), the drawer tick and, given timers, a one-second timer reconcile the till before
//     they re-read, so the till the pull brings is taken up at once; the timer stops once the
//     check is over.
//   - `reconcile_till` ignores every failure of the server refresh and re-reads only while this
//     object is alive; its future finishes after that re-read, so a caller reads the new own till.
//   - GUI thread only.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "shell/roles.h"
#include "till/till_shell.h"

namespace velto::ui::frame {
class TickNotifier;
class TimerSource;
}

namespace velto::ui::shell {

struct ShellState {
  core_bridge::CoreEnums::AppRoute route = core_bridge::CoreEnums::AppRoute::Login;
  std::optional<core_bridge::SessionSnapshot> session;
  core_bridge::TillLockView till_lock;
  std::optional<core_bridge::TillView> own_open_till;
};

// Equal route, session, till lock and own open till (the records' value equality).
bool same_shell_state(const ShellState& a, const ShellState& b);
// The till lock used when the core's read fails: it never blocks the shell.
core_bridge::TillLockView unlocked_till_lock();
ShellState read_shell_state(const core_bridge::CoreHandle& core, const ShellState* previous);
// The route's wire word: "device_setup", "login", "open_till", "order", "waiter_tickets".
QString route_name(core_bridge::CoreEnums::AppRoute route);

class ShellNotifier : public QObject, public till::TillShell {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // The core's route as its wire word: "device_setup", "login", "open_till", "order" or "waiter_tickets".
  Q_PROPERTY(QString route READ route NOTIFY changed)
  // The three signed-in routes (open till, order, waiter tickets) all show the role shell.
  Q_PROPERTY(bool signedIn READ signed_in NOTIFY changed)
  // The signed-in session (SessionSnapshot); undefined while nobody is signed in.
  Q_PROPERTY(QVariant session READ session_value NOTIFY changed)
  // The signed-in user's id; "" while nobody is signed in.
  Q_PROPERTY(QString userId READ user_id NOTIFY changed)
  // The signed-in user's display name; "" while nobody is signed in.
  Q_PROPERTY(QString displayName READ display_name NOTIFY changed)
  // The signed-in user's role as the session names it; "" while nobody is signed in.
  Q_PROPERTY(QString role READ role NOTIFY changed)
  // The branch asks for a table before an order is taken; false while nobody is signed in.
  Q_PROPERTY(bool requireTable READ require_table NOTIFY changed)
  // The till lock holds: the shell shows the till alone (false when the lock could not be read).
  Q_PROPERTY(bool tillLocked READ till_locked NOTIFY changed)
  // Whether the user may open the till here while it is locked.
  Q_PROPERTY(bool canOpenHere READ can_open_here NOTIFY changed)
  // The lock waits for the first pull to bring the till a sign-in named open: no till to open yet.
  Q_PROPERTY(bool tillChecking READ till_checking NOTIFY changed)
  // The core's lock view (its title, message and whether the user may open here).
  Q_PROPERTY(QVariant tillLock READ till_lock_value NOTIFY changed)
  // The signed-in user has a till open on this terminal.
  Q_PROPERTY(bool hasOwnOpenTill READ has_own_open_till NOTIFY changed)
  // The signed-in user takes money ("payments.take" or "till.open"): the teller's shell, else the waiter's.
  Q_PROPERTY(bool teller READ teller NOTIFY changed)
  // A kitchen-only account at the device set-up route (it may read the kitchen display, not take orders).
  Q_PROPERTY(bool kitchenOnly READ kitchen_only NOTIFY changed)
  // How many times the shell state was read, the first read included.
  Q_PROPERTY(int reads READ reads NOTIFY readsChanged)
 public:
  // Reads the first state at once. `drawer_tick` (may be null) re-reads on every bump; `rearm`
  // (may be empty) runs after every refresh; `can` answers the roles (none: no capability).
  ShellNotifier(core_bridge::CoreHandle core, frame::TickNotifier* drawer_tick, std::function<void()> rearm,
                CapabilityTest can, QObject* parent = nullptr);

  // The timers of the check for the till a sign-in named (none: the drawer tick alone).
  void set_timers(frame::TimerSource* timers);

  const ShellState& state() const { return state_; }
  const core_bridge::CoreHandle& core() const { return core_; }
  QString route() const { return route_name(state_.route); }
  bool signed_in() const;
  QVariant session_value() const;
  QString user_id() const { return state_.session ? state_.session->user_id : QString(); }
  QString display_name() const { return state_.session ? state_.session->display_name : QString(); }
  QString role() const { return state_.session ? state_.session->role : QString(); }
  bool require_table() const { return state_.session && state_.session->require_table_for_orders; }
  bool till_locked() const { return state_.till_lock.locked; }
  bool can_open_here() const { return state_.till_lock.can_open; }
  bool till_checking() const;
  QVariant till_lock_value() const { return QVariant::fromValue(state_.till_lock); }
  bool has_own_open_till() const { return state_.own_open_till.has_value(); }
  bool teller() const { return teller_; }
  bool kitchen_only() const { return kitchen_only_; }
  // How many times the state was read (the first read included); for the benchmarks and tests.
  int reads() const { return reads_; }

  // Re-reads, then re-arms the realtime watchers.
  Q_INVOKABLE void refresh() override;
  // Whether the signed-in user holds `capability` (false without a capability test).
  Q_INVOKABLE bool can(const QString& capability) const { return can_ && can_(capability); }
  // Asks the core to refresh the open till from the server, then re-reads.
  Q_INVOKABLE void reconcileTill() { reconcile_till(); }
  // The same, then `done` (a function) is called once the shell state was read again; not at all
  // when this is gone by then.
  Q_INVOKABLE void reconcileTillThen(const QJSValue& done);
  // The same; the future finishes after the re-read (at once on the answer when this is gone).
  QFuture<void> reconcile_till() override;
  std::optional<core_bridge::TillView> own_till() const override { return state_.own_open_till; }
  // Re-reads without re-arming (the drawer tick).
  void reread();

 signals:
  void changed();
  void readsChanged();

 private:
  void derive_roles();
  // Reconcile while the lock checks, else re-read (the drawer tick).
  void follow_tick();
  void follow_check();

  core_bridge::CoreHandle core_;
  std::function<void()> rearm_;
  CapabilityTest can_;
  ShellState state_;
  bool teller_ = false;
  bool kitchen_only_ = false;
  int reads_ = 0;
  frame::TimerSource* timers_ = nullptr;
  std::uint64_t check_timer_ = 0;
};

}  // namespace velto::ui::shell
