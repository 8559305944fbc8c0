// The ready scope: the container of the signed-in program's shared state for one generation, and
// its rebuild in place (device reset) without starting the core again.
//
// A container (`ScopeContainer`) owns the shared state (ticks, alert slot, realtime flag,
// connectivity pulse and refresh, device reset, re-authentication request), the shell state, the
// outbox summary, the chrome's bookkeeping, the display choices (started from the stored
// preferences, which the kit's theme and motion follow) and, once armed, the realtime armer. The scope keeps the
// running connectivity service beside it.
//
// Order of life:
//   1. A container is made (at the start, on a new core, at each device reset) and shown; the
//      device reset falls back to a shell refresh until the scope is armed.
//   2. After the next frame (the arming step, skipped when the scope or that container is gone):
//      the armer is made and armed (its re-arm action), the connectivity service before is
//      disposed, a new one made and started over the core (a network event and coming back online
//      re-arm, each probe bumps the connectivity pulse), its refresh and the scope's device reset
//      installed in the shared state.
//   3. Device reset: after the next frame, the connectivity service is disposed, `generation`
//      goes up by one and a new container is made (step 1 again); the old container, with its
//      armer and notifiers, is deleted one frame after that (its screens are gone by then). The
//      core handle and the stored preferences are kept.
//   4. Disposal: the connectivity service first, then the containers.
//
// The armer, the connectivity service and each role shell's desktop notifications come from
// factories the scope is given; without one the re-arm action does nothing, no service runs (the
// refresh stays unset) and the alerts post nothing.
// GUI thread only; every "after the next frame" step runs on the scope's timer source, 16 ms on.
#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

#include "checkout/charge_desk.h"
#include "checkout/chit_printing.h"
#include "core_bridge/call.h"
#include "frame/display_choices.h"
#include "frame/host_vault.h"
#include "frame/kitchen_routing.h"
#include "frame/providers.h"
#include "frame/timer_source.h"
#include "order/order_notifier.h"
#include "shell/chrome_notifier.h"
#include "shell/outbox_notifier.h"
#include "shell/role_shell_notifier.h"
#include "shell/roles.h"
#include "shell/shell_notifier.h"
#include "settings/me_bills_notifier.h"
#include "settings/settings_notifier.h"
#include "till/till_printer.h"
#include "settings/sync_notifier.h"

namespace velto::ui::shell {

// The realtime armer of one container and its re-arm action.
struct ArmerHandle {
  std::unique_ptr<QObject> armer;
  std::function<void()> rearm;
};
using ArmerFactory = std::function<ArmerHandle(const core_bridge::CoreHandle& core, frame::SharedState& shared)>;

// What the connectivity service tells the scope.
struct ConnectivityHooks {
  std::function<void()> on_network_event;
  std::function<void()> after_probe;
  std::function<void()> on_back_online;
};
// A started connectivity service (stopped by its destructor), its refresh, and what it is told
// when the core's sync status may have moved (the scope's sync tick).
struct ConnectivityHandle {
  std::unique_ptr<QObject> service;
  std::function<void()> refresh;
  std::function<void()> status_moved;
};
using ConnectivityFactory =
    std::function<ConnectivityHandle(const core_bridge::CoreHandle& core, ConnectivityHooks hooks)>;
// The desktop notifications of one shown role shell (a started service, gone with the handle):
// posting an alert's body under its tag, renaming the channel.
struct NotificationsHandle {
  std::unique_ptr<QObject> service;
  std::function<void(const QString& body, const QString& tag)> post;
  std::function<void(const QString& channel)> rename;
};
// Makes them in the channel `channel`; a tap on one runs `on_tap`.
using NotificationsFactory =
    std::function<NotificationsHandle(const QString& channel, std::function<void()> on_tap)>;
// The terminal's printer over a core, one for the container: as the settings reach it and as the
// checkout prints receipts through it.
struct PrinterHandles {
  settings::PrinterAccess settings;
  std::shared_ptr<checkout::ReceiptPrinter> receipts;
};
using PrinterFactory = std::function<PrinterHandles(const core_bridge::CoreHandle& core)>;
// The roles' capability test over a core (the core's `can`).
using CapabilityFactory = std::function<CapabilityTest(const core_bridge::CoreHandle& core)>;

class ScopeContainer : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the ready scope")
  // This container's generation: 0 at the start, one more at each device reset.
  Q_PROPERTY(int generation READ generation CONSTANT)
  // The shared state of this generation: its ticks, alert slot, facts and the device reset.
  Q_PROPERTY(velto::ui::frame::SharedState* state READ state CONSTANT)
  // The shell state: the core's route, the session, the till lock and the user's own open till.
  Q_PROPERTY(velto::ui::shell::ShellNotifier* shell READ shell CONSTANT)
  // The outbox pill's and banners' state, read from the core's sync status.
  Q_PROPERTY(velto::ui::shell::OutboxNotifier* outbox READ outbox CONSTANT)
  // The alert toast's bookkeeping and the ticks seen when the incoming view last opened.
  Q_PROPERTY(velto::ui::shell::ChromeNotifier* chrome READ chrome CONSTANT)
  // The display choices (theme, motion, language), started from the stored preferences.
  Q_PROPERTY(velto::ui::frame::DisplayChoices* choices READ choices CONSTANT)
  // The scope's settings and its one sign-out routine.
  Q_PROPERTY(velto::ui::settings::SettingsNotifier* settings READ settings CONSTANT)
  // This terminal's sync health: its outbox and the repairs the sync screen offers.
  Q_PROPERTY(velto::ui::settings::SyncNotifier* sync READ sync CONSTANT)
  // The waiter's own open bills for the me page.
  Q_PROPERTY(velto::ui::settings::MeBillsNotifier* meBills READ me_bills CONSTANT)
  // The order taking of this scope: the menu, the held orders and the carts.
  Q_PROPERTY(velto::ui::order::OrderNotifier* order READ order CONSTANT)
  // The charge flow of the sell screen and the queue.
  Q_PROPERTY(velto::ui::checkout::ChargeDesk* charge READ charge CONSTANT)
  // The carts' dine-in choices: read when a cart's charge opens, set back after its sale.
  Q_PROPERTY(velto::ui::frame::DineInFlags* dineIn READ dine_in CONSTANT)
  // The branch's kitchen routing mode: the queue shows the kitchen board for "till" and "both".
  Q_PROPERTY(velto::ui::frame::KitchenRoutingModeNotifier* kitchenRouting READ kitchen_routing CONSTANT)
  // The printer and timers the till's reports and reprints print through.
  Q_PROPERTY(velto::ui::till::TillPrinter* tillPrinting READ till_printing CONSTANT)
  // The realtime armer was made and armed, a frame after the container was; false until then.
  Q_PROPERTY(bool armed READ armed NOTIFY armedChanged)
 public:
  // `vault`: where the display choices start from and are stored (none: the defaults, not stored).
  ScopeContainer(int generation, const core_bridge::CoreHandle& core, frame::TimerSource* timers,
                 const CapabilityTest& can, ArmerFactory armer_factory,
                 const std::shared_ptr<frame::HostVault>& vault, QObject* parent,
                 NotificationsFactory notifications_factory = {}, PrinterFactory printer_factory = {});
  ~ScopeContainer() override;

  int generation() const { return generation_; }
  frame::SharedState* state() const { return state_; }
  ShellNotifier* shell() const { return shell_; }
  OutboxNotifier* outbox() const { return outbox_; }
  ChromeNotifier* chrome() const { return chrome_; }
  frame::DisplayChoices* choices() const { return choices_; }
  settings::SettingsNotifier* settings() const { return settings_; }
  settings::SyncNotifier* sync() const { return sync_; }
  settings::MeBillsNotifier* me_bills() const { return me_bills_; }
  // Taking orders: on the scope's timer source, its carts stamped with the scope's clock.
  order::OrderNotifier* order() const { return order_; }
  checkout::ChargeDesk* charge() const { return charge_; }
  frame::DineInFlags* dine_in() const { return dine_in_; }
  frame::KitchenRoutingModeNotifier* kitchen_routing() const { return kitchen_routing_; }
  till::TillPrinter* till_printing() const { return till_printing_; }
  bool armed() const { return armed_; }
  // The printer the checkout prints through (none without a printer factory).
  const std::shared_ptr<checkout::ReceiptPrinter>& receipt_printer() const { return receipt_printer_; }
  QObject* armer() const { return armer_.armer.get(); }
  // Makes the armer on first use, then runs its re-arm action.
  void rearm();
  void set_armed();
  // The alerts of a shown role shell reach the desktop: its notification requests are posted (the
  // body under the tag), a tap opens its incoming view, and every language change renames the
  // channel to "notif.channel" in the new language. Made anew for each shell (replacing the
  // one before) and dropped when the shell goes; nothing without a factory.
  Q_INVOKABLE void attachAlerts(velto::ui::shell::RoleShellNotifier* shell);
  bool has_notifications() const { return static_cast<bool>(notifications_.service); }

 signals:
  void armedChanged();

 private:
  // The text of "notif.channel" in the core's language (the key when it cannot be read).
  QString channel_name() const;

  int generation_;
  core_bridge::CoreHandle core_;
  ArmerFactory armer_factory_;
  ArmerHandle armer_;
  bool armer_made_ = false;
  bool armed_ = false;
  frame::SharedState* state_;
  ShellNotifier* shell_ = nullptr;
  OutboxNotifier* outbox_ = nullptr;
  ChromeNotifier* chrome_ = nullptr;
  frame::DisplayChoices* choices_ = nullptr;
  settings::SettingsNotifier* settings_ = nullptr;
  settings::SyncNotifier* sync_ = nullptr;
  order::OrderNotifier* order_ = nullptr;
  settings::MeBillsNotifier* me_bills_ = nullptr;
  checkout::ChargeDesk* charge_ = nullptr;
  frame::DineInFlags* dine_in_ = nullptr;
  frame::KitchenRoutingModeNotifier* kitchen_routing_ = nullptr;
  till::TillPrinter* till_printing_ = nullptr;
  NotificationsFactory notifications_factory_;
  NotificationsHandle notifications_;
  std::shared_ptr<checkout::ReceiptPrinter> receipt_printer_;
  QMetaObject::Connection alerts_link_, alerts_gone_link_;
};

class ReadyScope : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The current container's generation: 0 at the start, one more at each device reset.
  Q_PROPERTY(int generation READ generation NOTIFY containerChanged)
  // The container shown now (a device reset replaces it); null before `start`.
  Q_PROPERTY(velto::ui::shell::ScopeContainer* container READ container NOTIFY containerChanged)
  // A connectivity service runs (made once the container is armed); false without a factory.
  Q_PROPERTY(bool connectivityRunning READ connectivity_running NOTIFY connectivityChanged)
 public:
  struct Config {
    core_bridge::CoreHandle core;
    frame::TimerSource* timers = nullptr;  // none: a QtTimerSource of the scope's own
    // The wall clock in UTC (none: the system's, set right by the core's measured clock skew).
    std::function<QDateTime()> clock;
    CapabilityFactory capabilities;
    ArmerFactory armer;
    ConnectivityFactory connectivity;
    NotificationsFactory notifications;
    PrinterFactory printer;
    std::shared_ptr<frame::HostVault> vault;  // the stored preferences (kept across device resets)
  };
  // Made from QML: nothing runs until `start` (or `start_with`).
  explicit ReadyScope(QObject* parent = nullptr);
  ~ReadyScope() override;

  // Starts on the current core with the factories set so far (the product's wiring).
  Q_INVOKABLE void start();
  // Starts, or on a new core replaces the container at once.
  void start_with(Config config);
  void set_capability_factory(CapabilityFactory f) { config_.capabilities = std::move(f); }
  void set_armer_factory(ArmerFactory f) { config_.armer = std::move(f); }
  void set_connectivity_factory(ConnectivityFactory f) { config_.connectivity = std::move(f); }
  void set_notifications_factory(NotificationsFactory f) { config_.notifications = std::move(f); }

  int generation() const { return generation_; }
  ScopeContainer* container() const { return container_; }
  bool connectivity_running() const { return static_cast<bool>(connectivity_.service); }
  QObject* connectivity_service() const { return connectivity_.service.get(); }
  // The reset the shared state's device reset runs once armed.
  Q_INVOKABLE void deviceReset();

 signals:
  void containerChanged();
  void connectivityChanged();

 private:
  void make_container();
  void arm(QPointer<ScopeContainer> container);
  void dispose_connectivity();

  Config config_;
  std::unique_ptr<frame::TimerSource> own_timers_;
  frame::TimerSource* timers_ = nullptr;
  CapabilityTest can_;
  int generation_ = 0;
  bool started_ = false;
  ScopeContainer* container_ = nullptr;
  ConnectivityHandle connectivity_;
};

}  // namespace velto::ui::shell
