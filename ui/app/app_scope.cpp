/*
 * Turns a boot result into a running ready scope. start fetches the host's services from the QML
 * engine, wraps each one that exists in a factory, and hands the factories to scope_ in one Config
 * along with the core, the vault and the timers. A factory makes its watcher and returns it in a
 * handle, together with callbacks that reach it. The factories hold plain pointers to the engine's
 * services and to timers_, so those must outlive whatever the scope builds from them. Printing is
 * the exception in ownership: its callbacks and links hold the service weakly.
 */
#include "app/app_scope.h"

#include <QQmlEngine>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"
#include "frame/native_services.h"
#include "watch/connectivity_service.h"
#include "watch/notification_service.h"
#include "watch/printer_service.h"
#include "watch/realtime_armer.h"

namespace velto::ui::app {

namespace {

// The checkout's printer over the watchers' printer service: a link is the transport the device
// settings name when it is opened, its jobs in that transport's queue.
class ServiceLink final : public checkout::PrinterLink {
 public:
  ServiceLink(std::weak_ptr<watch::PrinterService> service, std::shared_ptr<watch::PrinterTransport> transport)
      : service_(std::move(service)), transport_(std::move(transport)) {}
  // The service is looked up again for each job, because it may have gone since the link was
  // opened. A job sent after that answers false at once, and any outcome other than printed is
  // false too.
  QFuture<bool> send(const QByteArray& bytes) override {
    const auto service = service_.lock();
    if (!service) return QtFuture::makeReadyFuture(false);
    return frame::mapped(service->print_through(transport_, bytes), [](watch::PrintOutcome outcome) {
      return outcome == watch::PrintOutcome::printed;
    });
  }

 private:
  // Weak, so a link the checkout still holds does not keep the printer service alive; the
  // transport is shared and stays with the link.
  std::weak_ptr<watch::PrinterService> service_;
  std::shared_ptr<watch::PrinterTransport> transport_;
};

// Opens receipt links on whichever transport is active at that moment. If the active transport
// changes between two calls, the second link uses the new one while the first stays on its own.
class ServiceReceiptPrinter final : public checkout::ReceiptPrinter {
 public:
  explicit ServiceReceiptPrinter(std::weak_ptr<watch::PrinterService> service) : service_(std::move(service)) {}
  // Null when the service is gone or has no active transport.
  std::shared_ptr<checkout::PrinterLink> open() override {
    const auto service = service_.lock();
    if (!service) return nullptr;
    std::shared_ptr<watch::PrinterTransport> transport = service->active_transport();
    if (!transport) return nullptr;
    return std::make_shared<ServiceLink>(service_, std::move(transport));
  }

 private:
  std::weak_ptr<watch::PrinterService> service_;
};

}  // namespace

AppScope::AppScope(QObject* parent) : QObject(parent) {
  // Owned here as a member: QML must never collect it.
  QQmlEngine::setObjectOwnership(&scope_, QQmlEngine::CppOwnership);
}

AppScope::~AppScope() = default;

// A variant that holds something else, such as an undefined value from QML, is refused before
// anything is touched.
bool AppScope::start(const QVariant& boot_data) {
  if (!boot_data.canConvert<frame::BootData>()) return false;
  return start(boot_data.value<frame::BootData>());
}

// The Config is built completely before vault_ or scope_ changes, so refused data leaves a running
// scope as it was.
bool AppScope::start(const frame::BootData& data) {
  if (!data.valid()) return false;
  QQmlEngine* engine = qmlEngine(this);
  // Without an engine (a scope made from C++) the host registered no services: the do-nothing
  // ones of a private engine would die with it, so none runs and the watchers get none.
  frame::DnsSd* dns_sd = engine != nullptr ? &frame::native_service<frame::DnsSd>(*engine) : nullptr;
  frame::Connectivity* network = engine != nullptr ? &frame::native_service<frame::Connectivity>(*engine) : nullptr;
  frame::Notifications* desktop = engine != nullptr ? &frame::native_service<frame::Notifications>(*engine) : nullptr;
  frame::TimerSource* timers = &timers_;

  shell::ReadyScope::Config config;
  config.core = data.core;
  config.timers = timers;
  config.vault = data.vault;
  config.capabilities = [](const core_bridge::CoreHandle& core) -> shell::CapabilityTest {
    // The test keeps its own copy of the core handle and asks the core at each call, so no answer
    // is remembered here.
    return [core](const QString& capability) {
      const auto held = core_bridge::api::can(core, capability);
      return held.ok() && held.value();
    };
  };
  if (dns_sd != nullptr) {
    config.armer = [timers, dns_sd](const core_bridge::CoreHandle& core, frame::SharedState& shared) {
      auto armer = std::make_unique<watch::RealtimeArmer>(shared, *timers, core, *dns_sd);
      // The plain pointer is taken before the unique_ptr is moved into the handle. The callback
      // may be called only while that handle's owner keeps the armer alive; the notification and
      // connectivity callbacks below follow the same rule.
      watch::RealtimeArmer* made = armer.get();
      return shell::ArmerHandle{std::move(armer), [made] { made->call(); }};
    };
  }
  if (network != nullptr) {
    config.connectivity = [timers, network](const core_bridge::CoreHandle& core, shell::ConnectivityHooks hooks) {
      auto service = std::make_unique<watch::ConnectivityService>(
          *timers, core, *network,
          watch::ConnectivityService::Actions{std::move(hooks.on_network_event), std::move(hooks.after_probe),
                                              std::move(hooks.on_back_online)});
      watch::ConnectivityService* made = service.get();
      // The service already holds the scope's hooks when it starts, so a change noticed during the
      // start has somewhere to go.
      made->start();
      return shell::ConnectivityHandle{std::move(service), [made] { made->refresh(); }, [made] { made->status_moved(); }};
    };
  }
  if (desktop != nullptr) {
    config.notifications = [desktop](const QString& channel, std::function<void()> on_tap) {
      // The argument of the tap is dropped: the scope's callback takes none, so it cannot tell
      // which notification was tapped.
      auto service = std::make_unique<watch::NotificationService>(
          *desktop, channel, [on_tap = std::move(on_tap)](const QString&) { on_tap(); });
      watch::NotificationService* made = service.get();
      return shell::NotificationsHandle{std::move(service),
                                        [made](const QString& body, const QString& tag) { made->post(body, tag); },
                                        [made](const QString& channel_name) { made->rename(channel_name); }};
    };
  }
  frame::BluetoothPrinting* bluetooth =
      engine != nullptr ? &frame::native_service<frame::BluetoothPrinting>(*engine) : nullptr;
  if (bluetooth != nullptr) {
    config.printer = [bluetooth](const core_bridge::CoreHandle& core) {
      auto service = std::make_shared<watch::PrinterService>(core, *bluetooth);
      // The callbacks below capture this weak pointer, so a copy of one kept by a settings page
      // does not prolong the service's life. Once the service is gone, send answers false, paired
      // gives an empty list and disconnect_bluetooth does nothing.
      std::weak_ptr<watch::PrinterService> weak = service;
      shell::PrinterHandles handles;
      settings::PrinterAccess& access = handles.settings;
      access.send = [weak](const QByteArray& bytes) {
        const auto service = weak.lock();
        if (!service) return QtFuture::makeReadyFuture(false);
        return frame::mapped(service->print_bytes(bytes),
                             [](watch::PrintOutcome outcome) { return outcome == watch::PrintOutcome::printed; });
      };
      access.paired = [weak] {
        QList<settings::PrinterAccess::Device> out;
        if (const auto service = weak.lock()) {
          for (const auto& d : service->list_paired_devices()) out.append({d.name, d.address});
        }
        return out;
      };
      access.disconnect_bluetooth = [weak] {
        if (const auto service = weak.lock()) service->disconnect_bluetooth();
      };
      // This is the strong reference the handles carry. The local one ends when the factory
      // returns, and with weak ones alone the service would go with it.
      access.owner = service;
      handles.receipts = std::make_shared<ServiceReceiptPrinter>(weak);
      return handles;
    };
  }
  // started() tests vault_, so it has to be read before the assignment below. Read afterwards, it
  // would already see the new vault and the first start would emit no startedChanged.
  const bool was_started = started();
  vault_ = data.vault;
  scope_.start_with(std::move(config));
  // Emitted after start_with, so a slot that reacts to it finds the scope already running.
  if (!was_started) emit startedChanged();
  return true;
}

}  // namespace velto::ui::app
