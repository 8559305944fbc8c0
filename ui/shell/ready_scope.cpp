#include "shell/ready_scope.h"

#include <QDateTime>

#include <chrono>

#include "core_bridge/gen/stubs.h"
#include "core_bridge/velto_core_start.h"
#include "frame/instant.h"
#include "frame/providers.h"
#include "frame/scope_facts.h"
#include "frame/timer_source.h"

namespace velto::ui::shell {

namespace {
// "After the next frame": one frame at 60 Hz from now, so a step that asks for the frame after
// comes one frame later again (on the manual source too).
constexpr std::chrono::milliseconds kScopeNextFrame{16};
}  // namespace

ScopeContainer::ScopeContainer(int generation, const core_bridge::CoreHandle& core, frame::TimerSource* timers,
                               const CapabilityTest& can, ArmerFactory armer_factory,
                               const std::shared_ptr<frame::HostVault>& vault, QObject* parent,
                               NotificationsFactory notifications_factory, PrinterFactory printer_factory)
    : QObject(parent),
      generation_(generation),
      core_(core),
      armer_factory_(std::move(armer_factory)),
      state_(new frame::SharedState(this)),
      notifications_factory_(std::move(notifications_factory)) {
  state_->set_core(core_);
  QPointer<ScopeContainer> self(this);
  shell_ = new ShellNotifier(core_, state_->ticks()->drawer(), [self] { if (self) self->rearm(); }, can, this);
  shell_->set_timers(timers);
  outbox_ = new OutboxNotifier(core_, state_, timers, this);
  chrome_ = new ChromeNotifier(state_->ticks(), this);
  choices_ = new frame::DisplayChoices(core_, vault, this);
  connect(shell_, &ShellNotifier::changed, outbox_, &OutboxNotifier::refresh);
  settings_ = new settings::SettingsNotifier(core_, state_, timers, frame::system_wall_clock(), this);
  if (printer_factory) {
    PrinterHandles printer = printer_factory(core_);
    settings_->set_printer(std::move(printer.settings));
    receipt_printer_ = std::move(printer.receipts);
  }
  const auto follow_shell = [this] {
    settings_->set_has_own_open_till(shell_->has_own_open_till());
    settings_->follow_shell(shell_->state().session, shell_->state().own_open_till);
  };
  connect(shell_, &ShellNotifier::changed, settings_, follow_shell);
  follow_shell();
  sync_ = new settings::SyncNotifier(core_, state_, [self] { if (self) self->shell_->refresh(); }, this);
  const auto own_till_id = [this] {
    const auto& till = shell_->state().own_open_till;
    return till ? till->id : QString();
  };
  connect(shell_, &ShellNotifier::changed, sync_, [this, own_till_id] { sync_->set_own_till_id(own_till_id()); });
  sync_->set_own_till_id(own_till_id());
  me_bills_ = new settings::MeBillsNotifier(core_, state_, this);
  // The terminal's clock set right by the core's measured skew (terminal minus server).
  const auto wall_clock = [core = core_] {
    const auto skew = core_bridge::api::clock_skew_minutes(core);
    return frame::system_utc_now().addSecs(skew.ok() ? -60LL * skew.value() : 0);
  };
  // The scope's timers and clock, which every family made over the shared state reads.
  state_->set_timers(timers);
  state_->set_wall_clock(wall_clock);
  order_ = new order::OrderNotifier(core_, state_, this);
  // The acts on held orders, tables, bills and rounds end with the shell read again; a teller's
  // start and the terminal back online reconcile the till with the server first.
  connect(order_, &order::OrderNotifier::shellRefreshRequested, shell_, &ShellNotifier::refresh);
  connect(state_->shell_refresh_request(), &frame::TickNotifier::changed, shell_, &ShellNotifier::refresh);
  connect(state_->facts(), &frame::ScopeFacts::tillReconcileRequested, shell_, [this] { shell_->reconcile_till(); });
  // Whichever screen started the scope, the menu and the held orders are read with it.
  connect(state_->facts(), &frame::ScopeFacts::started, order_, [this] { order_->ensure_init(); });
  // One set of dine-in flags: the sell screen's toggle, the chits, the charge and its receipt.
  dine_in_ = order_->dine_in();
  kitchen_routing_ = new frame::KitchenRoutingModeNotifier(core_, *state_, this);
  order_->set_printer(receipt_printer_);
  checkout::CheckoutDeps charge_deps;
  charge_deps.core = core_;
  charge_deps.shared = state_;
  charge_deps.timers = timers;
  charge_deps.printer = receipt_printer_;
  charge_deps.now_utc = wall_clock;
  charge_deps.refresh_shell = [self] { if (self) self->shell_->refresh(); };
  charge_deps.reset_dine_in = [self](const std::optional<QString>& cart_id) {
    if (self) self->dine_in_->of(cart_id)->reset();
  };
  checkout::ChargeReads charge_reads;
  charge_reads.own_till = [self]() -> std::optional<QString> {
    if (!self || !self->shell_->state().own_open_till) return std::nullopt;
    return self->shell_->state().own_open_till->id;
  };
  charge_reads.dine_in = [self](const std::optional<QString>& cart_id) {
    return self && self->dine_in_->of(cart_id)->value();
  };
  charge_ = new checkout::ChargeDesk(std::move(charge_deps), std::move(charge_reads), this);
  till_printing_ = new till::TillPrinter(receipt_printer_, timers, this);
  connect(shell_, &ShellNotifier::changed, charge_, [this] {
    const auto& till = shell_->state().own_open_till;
    charge_->own_till_changed(till ? std::optional<QString>(till->id) : std::nullopt);
  });
  // Until the scope is armed a device reset refreshes the shell.
  state_->device_reset()->set_fallback([self] { if (self) self->shell_->refresh(); });
  connect(choices_->locale(), &frame::LocaleNotifier::changed, this, [this] {
    if (notifications_.rename) notifications_.rename(channel_name());
  });
}

ScopeContainer::~ScopeContainer() {
  // The armer goes first: it may still reach the shared state while it stops its streams.
  armer_.armer.reset();
  notifications_ = NotificationsHandle{};
}

QString ScopeContainer::channel_name() const {
  const auto text = core_bridge::api::tr(core_, QStringLiteral("notif.channel"));
  return text.ok() ? text.value() : QStringLiteral("notif.channel");
}

void ScopeContainer::attachAlerts(RoleShellNotifier* shell) {
  disconnect(alerts_link_);
  disconnect(alerts_gone_link_);
  notifications_ = NotificationsHandle{};
  if (shell == nullptr || !notifications_factory_) return;
  QPointer<RoleShellNotifier> shown(shell);
  notifications_ = notifications_factory_(channel_name(), [shown] { if (shown) shown->viewIncoming(); });
  alerts_link_ = connect(shell, &RoleShellNotifier::notificationRequested, this,
                         [this](const QString&, const QString& body, const QString& tag) {
                           if (notifications_.post) notifications_.post(body, tag);
                         });
  alerts_gone_link_ = connect(shell, &QObject::destroyed, this, [this] {
    disconnect(alerts_link_);
    disconnect(alerts_gone_link_);
    notifications_ = NotificationsHandle{};
  });
}

void ScopeContainer::rearm() {
  if (!armer_made_) {
    armer_made_ = true;
    if (armer_factory_) armer_ = armer_factory_(core_, *state_);
  }
  if (armer_.rearm) armer_.rearm();
}

void ScopeContainer::set_armed() {
  armed_ = true;
  emit armedChanged();
}

ReadyScope::ReadyScope(QObject* parent) : QObject(parent) {}

ReadyScope::~ReadyScope() {
  dispose_connectivity();
  delete container_;
  container_ = nullptr;
}

void ReadyScope::start() {
  Config config = config_;
  config.core = core_bridge::VeltoCore::current();
  start_with(std::move(config));
}

void ReadyScope::start_with(Config config) {
  config_ = std::move(config);
  if (config_.timers != nullptr) {
    timers_ = config_.timers;
  } else if (!own_timers_) {
    own_timers_ = std::make_unique<frame::QtTimerSource>();
    timers_ = own_timers_.get();
  }
  can_ = config_.capabilities ? config_.capabilities(config_.core) : CapabilityTest();
  started_ = true;
  // A new boot result: the service and the container go, a new container comes at once.
  dispose_connectivity();
  ScopeContainer* old = container_;
  container_ = nullptr;
  make_container();
  delete old;
}

void ReadyScope::make_container() {
  container_ = new ScopeContainer(generation_, config_.core, timers_, can_, config_.armer, config_.vault, this,
                                  config_.notifications, config_.printer);
  if (config_.clock) container_->state()->set_wall_clock(config_.clock);
  QPointer<ScopeContainer> made(container_);
  timers_->start(this, kScopeNextFrame, [this, made] { arm(made); });
  emit containerChanged();
}

void ReadyScope::arm(QPointer<ScopeContainer> container) {
  if (!container || container != container_) return;
  container->rearm();
  dispose_connectivity();
  if (config_.connectivity) {
    QPointer<ScopeContainer> c(container);
    ConnectivityHooks hooks;
    hooks.on_network_event = [c] { if (c) c->rearm(); };
    hooks.on_back_online = [c] { if (c) c->rearm(); };
    hooks.after_probe = [c] { if (c) c->state()->connectivity_pulse()->bump(); };
    connectivity_ = config_.connectivity(config_.core, std::move(hooks));
    emit connectivityChanged();
  }
  if (connectivity_.refresh) container->state()->connectivity_refresh()->set(connectivity_.refresh);
  // The core found itself offline (or back) between the watch's checks: the watch is told.
  connect(container->state()->ticks()->sync(), &frame::TickNotifier::changed, this, [this] {
    if (connectivity_.status_moved) connectivity_.status_moved();
  });
  QPointer<ReadyScope> self(this);
  container->state()->device_reset()->set([self] { if (self) self->deviceReset(); });
  container->set_armed();
}

void ReadyScope::dispose_connectivity() {
  if (!connectivity_.service && !connectivity_.refresh) return;
  connectivity_ = ConnectivityHandle{};
  emit connectivityChanged();
}

void ReadyScope::deviceReset() {
  if (!started_) return;
  timers_->start(this, kScopeNextFrame, [this] {
    QPointer<ScopeContainer> old(container_);
    dispose_connectivity();
    ++generation_;
    make_container();
    // The old screens are gone one frame later; their container goes then.
    timers_->start(this, kScopeNextFrame, [old] { delete old.data(); });
  });
}

}  // namespace velto::ui::shell
