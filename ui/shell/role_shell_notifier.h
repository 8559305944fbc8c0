// The decisions of one shown role shell: which tabs a teller or a waiter gets, which tab is
// active, the owners of the pages opened from outside their tab, the unseen alert mark, the alerts'
// toast, chime, haptic and desktop notification, the re-authentication gate and sign-out.
// RoleShell.qml lays it out and binds to it; with `shell` set the role inputs follow the shell
// state, otherwise (tests, the gallery) they are set by hand.
//
// Tabs, in this order: sell, floor, queue, orders, till, bills, me, settings.
// | Who                         | Tab bar                                 | Default tab                  |
// |-----------------------------|-----------------------------------------|------------------------------|
// | waiter                      | floor (with a floor plan), bills, me    | floor with a plan, else bills|
// | teller, till lock checks    | none (the shell says it is syncing)     | till                         |
// | teller, till lock holds     | till                                    | till                         |
// | teller                      | sell, floor (with a plan), queue,       | till at the open-till route; |
// |                             | orders, till                            | floor when the branch needs a|
// |                             |                                         | table and has a plan; sell   |
// A teller also reaches settings (through the person menu), never shown in the bar. The active tab
// is the user's last choice while it is reachable, else the default. Coming to the open-till route
// picks the till tab only until the person has chosen a tab themselves: a route that settles after
// their tap never takes it back (the till lock still shows the till alone while it holds, and their
// choice comes back once it lifts).
//
// Alerts: the alert tab is bills for a waiter, queue for a teller once the queue page exists. The
// unseen count goes back to 0 whenever the alert tab becomes active or the incoming view opens, and
// an alert that arrives while the alert tab is on screen counts as seen.
//
// GUI thread only.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/gen/records.h"
#include "frame/providers.h"
#include "order/order_notifier.h"
#include "settings/settings_notifier.h"
#include "shell/chrome_notifier.h"
#include "shell/outbox_notifier.h"
#include "shell/shell_notifier.h"

namespace velto::ui::shell {

// The chime's sound, a resource of this module (made by scripts/make-chime.py).
QUrl chime_sound();

class RoleShellNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The shell state the role inputs follow; null: they are set by hand.
  Q_PROPERTY(velto::ui::shell::ShellNotifier* shell READ shell WRITE set_shell NOTIFY inputsChanged)
  // The ready scope's shared state: its alerts, the teller's queue, its ticks and the pull from the server.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY inputsChanged)
  // The outbox: while it is offline a re-authentication request is dropped; resuming refreshes it.
  Q_PROPERTY(velto::ui::shell::OutboxNotifier* outbox READ outbox WRITE set_outbox NOTIFY inputsChanged)
  // The chrome whose incoming mark the incoming view clears; null: one of its own.
  Q_PROPERTY(velto::ui::shell::ChromeNotifier* chrome READ chrome WRITE set_chrome NOTIFY inputsChanged)
  // The scope's settings, whose sign-out this one is (without one, a notifier of its own on the
  // shell's core).
  Q_PROPERTY(velto::ui::settings::SettingsNotifier* settings READ settings WRITE set_settings NOTIFY inputsChanged)
  // The scope's order notifier: `hasFloor` follows its floor plan (read at its start, which
  // setting it begins).
  Q_PROPERTY(velto::ui::order::OrderNotifier* order READ order WRITE set_order NOTIFY inputsChanged)
  // The user takes money: the teller's tabs, else the waiter's.
  Q_PROPERTY(bool teller READ teller WRITE set_teller NOTIFY inputsChanged)
  // The branch has a floor plan: the floor tab shows (and is the waiter's default).
  Q_PROPERTY(bool hasFloor READ has_floor WRITE set_has_floor NOTIFY inputsChanged)
  // The till lock holds: a teller sees the till tab alone.
  Q_PROPERTY(bool tillLocked READ till_locked WRITE set_till_locked NOTIFY inputsChanged)
  // The lock waits for the first pull to bring the till: no tab to tap until it knows.
  Q_PROPERTY(bool tillChecking READ till_checking WRITE set_till_checking NOTIFY inputsChanged)
  // The shell is at the open-till route: the till tab is the default, and picked until the person chose a tab.
  Q_PROPERTY(bool openTillRoute READ open_till_route WRITE set_open_till_route NOTIFY inputsChanged)
  // The branch asks for a table before an order: a teller with a floor starts on the floor tab.
  Q_PROPERTY(bool requireTable READ require_table WRITE set_require_table NOTIFY inputsChanged)
  // The user has a till open on this terminal: sign-out is refused.
  Q_PROPERTY(bool hasOwnOpenTill READ has_own_open_till WRITE set_has_own_open_till NOTIFY inputsChanged)
  // Set by the shell once the queue page was built (the teller's alert tab from then on).
  Q_PROPERTY(bool queueBuilt READ queue_built WRITE set_queue_built NOTIFY inputsChanged)
  // [{name, labelKey, glyph, badge, ringCount}] of the tab bar; the queue tab's badge is the
  // queue's count of ready bills and received online orders.
  Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
  // The tab bar's tab names in order (of "sell", "floor", "queue", "orders", "till", "bills", "me");
  // empty while the lock checks.
  Q_PROPERTY(QStringList barTabs READ bar_tabs NOTIFY tabsChanged)
  // Its own signal, sent only when the list changes: the tab stacks' loaders bind to it, and a
  // page built by one of them may change the other tab figures (the queue page marks itself built)
  // while that loader is still being activated.
  Q_PROPERTY(QStringList reachableTabs READ reachable_tabs NOTIFY reachableTabsChanged)
  // The tab shown now ("settings" too): the person's last reachable choice, else the role's default.
  Q_PROPERTY(QString activeTab READ active_tab NOTIFY tabsChanged)
  // The active tab's index in the bar; -1 while settings is active.
  Q_PROPERTY(int barIndex READ bar_index NOTIFY tabsChanged)
  // Where alerts are marked: "bills" for a waiter, "queue" for a teller once the queue page is built (else "bills").
  Q_PROPERTY(QString alertTab READ alert_tab NOTIFY tabsChanged)
  // How many alerts arrived unseen: 0 again once the alert tab shows or the incoming view opens.
  Q_PROPERTY(int unseenAlerts READ unseen_alerts NOTIFY tabsChanged)
  // The queue page's segment: "bills" (unless set) or "online" (the incoming view's).
  Q_PROPERTY(QString queueSegment READ queue_segment WRITE set_queue_segment NOTIFY queueSegmentChanged)
  // A re-authentication is under way: a further request is dropped.
  Q_PROPERTY(bool reauthRunning READ reauth_running NOTIFY reauthRunningChanged)
  // The branch's name as the device configuration holds it, trimmed; "login.branch" when it is
  // empty or does not read. The device code; empty when the terminal has none.
  Q_PROPERTY(QString branchName READ branch_name NOTIFY inputsChanged)
  // The terminal's device code; "" when it has none or it does not read.
  Q_PROPERTY(QString deviceCode READ device_code NOTIFY inputsChanged)
  // How many chimes have sounded since the shell began (it moves with each).
  Q_PROPERTY(int chimes READ chimes NOTIFY chimed)
 public:
  explicit RoleShellNotifier(QObject* parent = nullptr);

  ShellNotifier* shell() const { return shell_; }
  frame::SharedState* shared() const { return shared_; }
  OutboxNotifier* outbox() const { return outbox_; }
  ChromeNotifier* chrome() const;
  void set_shell(ShellNotifier* shell);
  void set_shared(frame::SharedState* shared);
  void set_outbox(OutboxNotifier* outbox);
  void set_chrome(ChromeNotifier* chrome);
  settings::SettingsNotifier* settings() const { return settings_; }
  order::OrderNotifier* order() const { return order_; }
  void set_order(order::OrderNotifier* order);
  void set_settings(settings::SettingsNotifier* settings);

  bool teller() const { return teller_; }
  bool has_floor() const { return has_floor_; }
  bool till_locked() const { return till_locked_; }
  bool till_checking() const { return till_checking_; }
  bool open_till_route() const { return open_till_route_; }
  bool require_table() const { return require_table_; }
  bool has_own_open_till() const { return has_own_open_till_; }
  bool queue_built() const { return queue_built_; }
  void set_teller(bool v);
  void set_has_floor(bool v);
  void set_till_locked(bool v);
  void set_till_checking(bool v);
  // Moving to the open-till route from another selects the till tab, unless the person has chosen.
  void set_open_till_route(bool v);
  void set_require_table(bool v);
  void set_has_own_open_till(bool v);
  void set_queue_built(bool v);

  QVariantList tabs() const;
  QStringList bar_tabs() const;
  QStringList reachable_tabs() const;
  QString default_tab() const;
  QString active_tab() const;
  int bar_index() const;
  QString alert_tab() const;
  int unseen_alerts() const { return unseen_alerts_; }
  // The alert mark of `tab`: the unseen count on the alert tab while it is not active, else 0.
  Q_INVOKABLE int alertMarkOf(const QString& tab) const;
  QString queue_segment() const { return queue_segment_; }
  void set_queue_segment(const QString& segment);
  bool reauth_running() const { return reauth_running_; }
  int chimes() const { return chimes_; }
  QString branch_name() const;
  QString device_code() const { return device_code_; }

  // Makes `tab` the chosen one. True when it was already active (its stack goes back to its root).
  Q_INVOKABLE bool select(const QString& tab);
  // The tab that owns a page opened from outside it ("settings", "sync", "orders", "closeTill"),
  // made active.
  Q_INVOKABLE QString openOwned(const QString& page);
  // The incoming view: marks the alerts seen and shows the waiter's bills or the teller's queue on
  // its online segment.
  Q_INVOKABLE void viewIncoming();
  // One realtime alert command (the shared alert slot calls this on every new command).
  void handle_alert(const core_bridge::AlertCommand& command);
  // Sign-out through the settings' one sign-out routine; refused (a danger toast, nothing else)
  // while this terminal has an own open till (false). True once started: signed out, the shell
  // re-reads its route; a failed logout keeps the user here with a danger toast of its error.
  Q_INVOKABLE bool signOut();
  // A request to re-authenticate: dropped while one runs or while the outbox says offline.
  Q_INVOKABLE void requestReauth();
  // The re-authentication sheet's outcome: "resumed", "switchTeller", or "" when dismissed.
  Q_INVOKABLE void finishReauth(const QString& outcome);
  // A page's pull to refresh: the pull from the server (connectivity, then a sync, then the
  // connectivity pulse), then `done` (a function), with which the page reads itself again.
  Q_INVOKABLE void pullFromServer(const QJSValue& done);

 signals:
  void inputsChanged();
  void tabsChanged();
  void reachableTabsChanged();
  void queueSegmentChanged();
  void reauthRunningChanged();
  void chimed();
  // The shell opens the re-authentication sheet and answers with finishReauth.
  void reauthSheetRequested();
  // The shell shows `page` on the owner's stack (after openOwned made it active).
  void ownedPageRequested(const QString& page, const QString& owner);
  // A desktop notification of a notify alert (the notification service posts it).
  void notificationRequested(const QString& title, const QString& body, const QString& tag);

 private:
  void pull_from_shell();
  // The open-till route's pick of the till tab, made while the person has not chosen one.
  void pick_the_till();
  void retab();
  // The teller's queue: read at the start and on the ticket and delivery ticks; its badge shown.
  void watch_queue();
  void chime();
  void haptic();

  QPointer<ShellNotifier> shell_;
  QPointer<frame::SharedState> shared_;
  QPointer<OutboxNotifier> outbox_;
  QPointer<ChromeNotifier> chrome_;
  ChromeNotifier* own_chrome_ = nullptr;
  QPointer<settings::SettingsNotifier> settings_;
  QPointer<order::OrderNotifier> order_;
  QMetaObject::Connection order_link_;
  settings::SettingsNotifier* own_settings_ = nullptr;
  QMetaObject::Connection shell_link_, alert_link_, reauth_link_, already_open_link_;
  QMetaObject::Connection queue_link_, ticket_link_, delivery_link_;
  int queue_badge_ = 0;
  bool queue_watched_ = false;  // the shell's start read of the queue was made
  bool teller_ = false;
  bool has_floor_ = false;
  bool till_locked_ = false;
  bool till_checking_ = false;
  bool open_till_route_ = false;
  bool require_table_ = false;
  bool has_own_open_till_ = false;
  bool queue_built_ = false;
  QString selected_;  // the user's last choice, or the open-till route's pick; empty at start
  bool chosen_ = false;  // the person chose a tab (a tap, an owned page, the incoming view)
  QStringList reachable_;  // reachable_tabs() when reachableTabsChanged was last sent
  QString queue_segment_ = QStringLiteral("bills");
  int unseen_alerts_ = 0;
  bool reauth_running_ = false;
  int chimes_ = 0;
  QString branch_name_;
  QString device_code_;
};

}  // namespace velto::ui::shell
