// The facts of the ready scope every screen family reads: who is signed in (the session's user,
// whether they take no money, the currency, the display name, whether dine-in needs a table), the
// connectivity counters (online, waiting and failed sends, sending paused for a new sign-in, the
// clock skew), the teller's till figures, and the floor with its open bills (the floor's layout, its
// arrivals and transfers, the open tickets, the guest counts typed while seating). One per
// `SharedState` (`facts`); a notifier made without a shared state keeps one of its own over its core.
// The floor family acts on tables and bills and sets what its acts changed; the sell screen, the
// shell and the floor screens read them here.
//
// | read                  | core calls                                      | on failure           |
// |-----------------------|-------------------------------------------------|----------------------|
// | read_session          | current_session, can (sync)                     | no session           |
// | refresh_connectivity  | refresh_connectivity, then as sync_from_status  | reported, kept       |
// | sync_from_status      | sync_status, clock_skew_minutes (sync)          | nothing changes      |
// | load_till_stats       | till_figures_visible (sync), list_till_orders,  | reported, kept       |
// |                       | till_stats_checked; a waiter reads none         |                      |
// | load_floor            | floor_layout, list_transfer_queue, list_arrivals| reported, each kept  |
// | load_open_tickets     | list_open_tickets                               | reported, kept       |
// | sync_floor            | refresh_floor, then load_floor and              | reported, read anyway|
// |                       | load_open_tickets together                      |                      |
// | pull_catalog          | refresh_catalog                                 | handed to `done`     |
//
// The start of a signed-in scope (`ensure_started`): for the same user (or nobody) again it does
// nothing (`done` at once, even while the start still runs); for a user not started yet:
//   1. the session and the clock skew read;
//   2. together: (teller only) the till reconcile request and the till figures, the open tickets;
//   3. the floor;
//   4. the connectivity counters (`refresh_connectivity`);
//   5. the floor pulled from the server and re-read (`sync_floor`), not awaited; then `done`.
// Whichever family is shown first starts it; `started` tells the shell, which starts the order
// family's own (the menu, the held orders) beside it.
//
// Facts made over a shared state run `sync_from_status` on every connectivity pulse once a family
// showing them asked (`follow_pulse`) and, once started for a user, read the floor again on every
// floor tick (whether or not a floor screen is open: the
// shell shows the Floor tab from this floor), and the open tickets again on every switch of
// language once they were read (the core names their lines in the language in force). Paused sending anew moves the re-sign-in request; the
// terminal back online runs one sync pass (its outbox pushed, the server's changes pulled) and, once
// that has answered, whatever it found, asks a teller's till to be reconciled (the shell routes
// `tillReconcileRequested`); a return while that pass runs adds none. Failed reads go to the connectivity watch. GUI thread only; a reply that
// arrives after the object is gone is dropped. The floor's facts tell their changes as `floorChanged`
// (not `changed`).
#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/velto_error.h"

namespace velto::ui::frame {

class SharedState;

class ScopeFacts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope's shared state")
  // True when the signed-in user may neither take payments nor open a till (and when nobody is signed in).
  Q_PROPERTY(bool isWaiter READ is_waiter NOTIFY changed)
  // The session's currency code ("EGP"); "" when nobody is signed in.
  Q_PROPERTY(QString currency READ currency NOTIFY changed)
  // The signed-in user's name as staff see it; "" when nobody is signed in.
  Q_PROPERTY(QString displayName READ display_name NOTIFY changed)
  // True when the branch requires a table for its orders (the session says so); false without one.
  Q_PROPERTY(bool requireTableForOrders READ require_table_for_orders NOTIFY changed)
  // Whether the core counts the terminal online, from its sync status or the last probe; true at first.
  Q_PROPERTY(bool isOnline READ is_online NOTIFY changed)
  // How many changes wait in the outbox to be sent, from the last readable sync status.
  Q_PROPERTY(int pendingCount READ pending_count NOTIFY changed)
  // How many changes the service refused for good (dead in the outbox).
  Q_PROPERTY(int syncFailed READ sync_failed NOTIFY changed)
  // True while sending is paused until someone signs in again.
  Q_PROPERTY(bool syncAuthPaused READ sync_auth_paused NOTIFY changed)
  // How far the service's clock runs ahead of this terminal's, in minutes (negative behind).
  Q_PROPERTY(int clockSkewMinutes READ clock_skew_minutes NOTIFY changed)
  // The teller's own till's sales in minor units; 0 for a waiter or when not theirs to see.
  Q_PROPERTY(qint64 tillSalesMinor READ till_sales_minor NOTIFY changed)
  // How many sales the teller's own till holds; 0 for a waiter or when not theirs to see.
  Q_PROPERTY(qint64 tillOrderCount READ till_order_count NOTIFY changed)

 public:
  using Done = std::function<void()>;

  // The facts of `shared`'s scope: its core, its connectivity pulse, watch and re-sign-in request.
  explicit ScopeFacts(SharedState* shared, QObject* parent = nullptr);
  // Facts over `core` alone: no pulse, no watch, no re-sign-in request.
  explicit ScopeFacts(core_bridge::CoreHandle core, QObject* parent = nullptr);

  // The shared state's core while it has one, else the core handed here.
  core_bridge::CoreHandle core() const;
  void set_core(core_bridge::CoreHandle core) { core_ = std::move(core); }

  // --- the session ---
  // The signed-in user's id; none when nobody is signed in.
  const std::optional<QString>& user_id() const { return user_id_; }
  bool is_waiter() const { return is_waiter_; }
  const QString& currency() const { return currency_; }
  const QString& display_name() const { return display_name_; }
  bool require_table_for_orders() const { return require_table_; }
  // --- connectivity ---
  bool is_online() const { return online_; }
  int pending_count() const { return pending_count_; }
  int sync_failed() const { return sync_failed_; }
  bool sync_auth_paused() const { return sync_auth_paused_; }
  int clock_skew_minutes() const { return clock_skew_; }
  // --- the teller's till ---
  qint64 till_sales_minor() const { return till_sales_; }
  qint64 till_order_count() const { return till_orders_; }

  // The session read again (synchronously); says `changed` only when a fact moved.
  void read_session();
  // Whether the signed-in user holds the capability (asked of the core each time).
  Q_INVOKABLE bool may(const QString& capability) const;
  // The start of the scope for the signed-in user (see above).
  void ensure_started(Done done = {});
  // The counters follow the connectivity pulse from now on (`sync_from_status` on each; asked by
  // the families that show them, once is enough; nothing without a shared state).
  void follow_pulse();
  // The clock skew read again (synchronously).
  void read_clock_skew();
  // The core checks the link, then the counters are read as by `sync_from_status` (`done` once
  // that stood, failed or not).
  void refresh_connectivity(Done done = {});
  // The core's sync status copied in, with the clock skew; an unreadable status changes nothing.
  Q_INVOKABLE void syncFromStatus() { sync_from_status(); }
  void sync_from_status(std::optional<bool> online = std::nullopt);
  // Back online (a teller): the return's sync pass, then the till's reconcile.
  void reconcile_after_return_pass();
  // The figures of the signed-in teller's till (nothing for a waiter, or when the figures are not
  // for this user to see).
  void load_till_stats(Done done = {});

  // --- the floor and its open bills ---
  const std::optional<core_bridge::FloorLayoutView>& floor_layout() const { return floor_; }
  // The label of table `table_id` on the floor: none without a floor, a table id or such a table.
  std::optional<QString> table_label(const std::optional<QString>& table_id) const;
  // Whether the floor has a section or a table.
  bool has_floor() const { return floor_ && (!floor_->sections.isEmpty() || !floor_->tables.isEmpty()); }
  // Today's bookings still to come (confirmed); a seated one has arrived and is left out.
  const QList<core_bridge::BookingView>& arrivals() const { return arrivals_; }
  const QList<core_bridge::TransferQueueView>& transfer_queue() const { return transfers_; }
  const QList<core_bridge::TicketView>& open_tickets() const { return tickets_; }
  // The guest counts typed while seating (table id to count), until the table is cleared or
  // unseated or its cart first fires.
  const QHash<QString, int>& pending_covers() const { return covers_; }
  // The floor, its transfers and its arrivals read again (each part that failed keeps its value).
  void load_floor(Done done = {});
  Q_INVOKABLE void reloadFloor() { load_floor(); }
  // Whether the open tickets were read once (a bill page shows its loading state until then).
  bool open_tickets_read() const { return tickets_read_; }
  void load_open_tickets(Done done = {});
  // The floor pulled from the server, then the floor and the open tickets read again together.
  void sync_floor(Done done = {});
  // The menu pulled from the server (`done` with the pull's failure, none when it stood); the
  // caller reads the catalog again.
  void pull_catalog(std::function<void(std::optional<core_bridge::VeltoError>)> done);
  void set_pending_covers(const QString& table_id, int covers);
  // Drops the table's count (nothing for none, or a table without one).
  void drop_pending_covers(const std::optional<QString>& table_id);
  // The two tables' counts trade places (a party moved or swapped).
  void swap_pending_covers(const QString& first, const QString& second);
  // The bills this terminal is settling or voiding, from whichever screen (a bill's page, the
  // floor, the queue): a bill of these leaving the open bills is its own act here, no news of a
  // bill closed elsewhere. A settle or void refused drops its bill again.
  void mark_closing_here(const QString& ticket_id) { closing_here_.insert(ticket_id); }
  void drop_closing_here(const QString& ticket_id) { closing_here_.remove(ticket_id); }
  bool closing_here(const QString& ticket_id) const { return closing_here_.contains(ticket_id); }

 signals:
  void changed();
  // The floor, its arrivals or transfers, the open tickets or the guest counts changed.
  void floorChanged();
  // The shell asks the core to reconcile the open till (a teller's start, coming back online).
  void tillReconcileRequested();
  // The scope started for a user not started before (the families' own starts follow it).
  void started();

 private:
  void report(const core_bridge::VeltoError& error) const;
  void start(Done done);

  QPointer<SharedState> shared_;
  bool started_ = false;
  std::optional<QString> started_for_;  // the user the scope was last started for (none: nobody)
  bool following_pulse_ = false;
  bool tickets_read_ = false;
  core_bridge::CoreHandle core_;
  std::optional<QString> user_id_;
  bool is_waiter_ = true;
  QString currency_;
  QString display_name_;
  bool require_table_ = false;
  bool online_ = true;
  bool return_pass_running_ = false;
  int pending_count_ = 0;
  int sync_failed_ = 0;
  bool sync_auth_paused_ = false;
  int clock_skew_ = 0;
  qint64 till_sales_ = 0;
  qint64 till_orders_ = 0;
  std::optional<core_bridge::FloorLayoutView> floor_;
  QList<core_bridge::BookingView> arrivals_;
  QList<core_bridge::TransferQueueView> transfers_;
  QList<core_bridge::TicketView> tickets_;
  QHash<QString, int> covers_;
  QSet<QString> closing_here_;
};

}  // namespace velto::ui::frame
