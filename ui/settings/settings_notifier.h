// The settings of this terminal as the core holds them, behind the settings screen, a waiter's own
// page and the printer, device and diagnostics sheets: one per ready scope. It keeps a copy of the
// core's device configuration (never settings of its own), writes each change back with one core
// call and reads the whole configuration again after it, prints a test receipt, lists the paired
// Bluetooth printers, holds the diagnostics figures and signs the user out.
//
// | act                 | core calls                                          | afterwards                        |
// |---------------------|-----------------------------------------------------|-----------------------------------|
// | load                | device_config, pending_outbox_count, recent_logs,   | every field afresh; failed reads: |
// |                     | floor_layout                                        | 0, no entries, hasFloor true      |
// | persistPrinter      | set_device_printer(host, port, brand)               | through the printer writer        |
// | setLanHub           | set_device_lan_hub(trimmed, none when empty)        | through the hub writer            |
// | setTransport, ...   | set_device_printer_transport / _paper / _receipt_*  | config re-read                    |
// | selectBtDevice      | (disconnect) set_device_printer_bt(address, name)   | config re-read                    |
// | setDeviceCode       | set_device_code, once editing ends; blank: nothing   | nothing else                      |
// | testPrint           | device_config, current_session, render_receipt,     | printState idle -> printing ->    |
// |                     | then the printer's send                             | printed / failed; noPrinter       |
// | signOut             | unsubscribe_realtime, lan_stop, logout(false)       | true when signed out              |
//
// Guarantees:
//   - A write that fails keeps the configuration the core has (re-read) and sets `writeError` (the
//     core's words, "err.generic" for a fault); the next successful write clears it.
//   - One writer per text field (printer address, LAN hub): one write in flight, the latest text
//     waiting, older waiting texts dropped, and the configuration re-read after the last, so
//     keystrokes never land out of order.
//   - An address whose port is outside 1..65535 writes nothing and sets `writeError`
//     ("settings.printer_port_invalid"); the port is never cut to 16 bits.
//   - A test print without a printer makes no core call ("noPrinter"); one that has not finished
//     15 s after it started is `failed`, and its late outcome changes nothing.
//   - Sign-out is refused while the user's own till is open (`error` "settings.sign_out_shift_open",
//     no call); a failed logout answers false with its error in `error` (the session is kept).
//   - Every core error met is handed to the connectivity refresh. A reply after the notifier is gone
//     is dropped. GUI thread only.
//
//   SettingsNotifier settings(core, &shared, &timers);
//   settings.load();
//   settings.persistPrinter("10.0.0.5:9101");
//   settings.sign_out().then([](bool out) { ... });
#pragma once

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::settings {

// The network printer's address as the field holds it: the trimmed host, alone when the port is
// absent or 9100, else "host:port"; empty without a host.
QString printer_address_of(const core_bridge::DeviceConfigView& config);

// The address text split for set_device_printer:
// | text (trimmed)  | host         | port  |
// |-----------------|--------------|-------|
// | "" (blank)      | none         | 9100  |
// | "h" (no colon)  | "h"          | 9100  |
// | "h:9101"        | "h"          | 9101  |
// | "h:abc", "h:"   | "h"          | 9100  |
// | "a:b:9101"      | "a:b" (last colon) | 9101 |
// | ":9101"         | none         | 9101  |
// | "h:0", "h:70000"| not valid: nothing is written                |
struct PrinterAddress {
  std::optional<QString> host;
  quint16 port = 9100;
  bool operator==(const PrinterAddress&) const = default;
};
std::optional<PrinterAddress> parse_printer_address(const QString& text);

// A printer is bound: Bluetooth ("bluetooth") with a non-blank address, else a non-blank host. The
// same rule decides whether a test print has a printer.
bool printer_bound(const core_bridge::DeviceConfigView& config);
// The paper width in dots: the configured one, else 384 for Bluetooth and 576 for the network.
quint32 effective_paper_dots(const core_bridge::DeviceConfigView& config);
// "star" or "epson" (anything else or none).
QString printer_brand_of(const core_bridge::DeviceConfigView& config);

// The terminal's printer as the settings reach it (the shell hands the printer service's): a send
// of printer bytes (true once handed over), the paired Bluetooth printers, the drop of the current
// Bluetooth connection. Without one every test print finds no printer.
struct PrinterAccess {
  struct Device {
    QString name;
    QString address;
  };
  std::function<QFuture<bool>(const QByteArray& bytes)> send;
  std::function<QList<Device>()> paired;
  std::function<void()> disconnect_bluetooth;
  // What the functions above reach (kept alive with them).
  std::shared_ptr<QObject> owner;
};

class SettingsNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Made from QML (tests, the gallery): over the shared state's core, on the timers handed.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The timer source the test print's 15 s limit runs on; set with `shared` when made from QML.
  Q_PROPERTY(velto::ui::frame::TimerSource* timers READ timers WRITE set_timers NOTIFY sharedChanged)
  // The core's device configuration as last read (printer, paper, receipt, hub, device code).
  Q_PROPERTY(velto::ui::core_bridge::DeviceConfigView config READ config NOTIFY changed)
  // The receipt printer's brand as the picker shows it: "star" or "epson" (the default).
  Q_PROPERTY(QString brand READ brand NOTIFY changed)
  // The core's recent log entries (diagLogView records) for the diagnostics sheet; empty if unread.
  Q_PROPERTY(QVariantList diagnostics READ qml_diagnostics NOTIFY changed)
  // How many changes wait in the outbox to be sent; 0 when the count could not be read.
  Q_PROPERTY(int pendingOutbox READ pending_outbox NOTIFY changed)
  // "idle", "printing", "printed", "failed", "noPrinter".
  Q_PROPERTY(QString printState READ print_state NOTIFY changed)
  // [{name, address}]
  Q_PROPERTY(QVariantList pairedDevices READ qml_paired NOTIFY changed)
  // True while the paired Bluetooth printers are being listed.
  Q_PROPERTY(bool scanningBt READ scanning_bt NOTIFY changed)
  // True when the branch has a floor with tables; true as well when the floor could not be read.
  Q_PROPERTY(bool hasFloor READ has_floor NOTIFY changed)
  // UiTexts or undefined.
  Q_PROPERTY(QVariant error READ qml_error NOTIFY changed)
  // The branch's kitchen routing mode word ("off", "till", "kds", "both"), undefined while not
  // known; read with every load, a failed read keeps the one before.
  Q_PROPERTY(QVariant kitchenRouting READ qml_kitchen_routing NOTIFY changed)
  // Why the last settings write failed (a UiText); undefined once a write succeeds.
  Q_PROPERTY(QVariant writeError READ qml_write_error NOTIFY changed)
  // Whether the signed-in user has an open till on this terminal (the shell sets it).
  Q_PROPERTY(bool hasOwnOpenTill READ has_own_open_till WRITE set_has_own_open_till NOTIFY changed)
  // The network printer's address as the field holds it: "host", or "host:port" off 9100; "" without a host.
  Q_PROPERTY(QString printerAddress READ printer_address NOTIFY changed)
  // True when a printer is set (a Bluetooth address, else a host), so a test print can go.
  Q_PROPERTY(bool printerBound READ printer_is_bound NOTIFY changed)
  // The receipt paper's width in dots: as configured, else 384 on Bluetooth and 576 on the network.
  Q_PROPERTY(int paperDots READ paper_dots NOTIFY changed)
  // The status figures of the settings rows and the diagnostics sheet, read once per change of
  // this notifier: {version, server (the configured address) and serverHost (its host), each "—"
  // without an address, environment, deviceCode,
  // clockSkew (minutes), realtime (connected and subscribed), lanActive, lanPeers, lanRunning, lanPort, lanLastError}.
  Q_PROPERTY(QVariantMap figures READ figures NOTIFY figuresChanged)
  // The host of the privacy and terms pages (a build setting).
  Q_PROPERTY(QString legalHost READ legal_host CONSTANT)
  // Who is signed in, read on each load: {name (the session's, else the own till's teller, else
  // ""), role (the session's role word, "" without one)}.
  Q_PROPERTY(QVariantMap profile READ profile NOTIFY changed)

 public:
  using Clock = std::function<QDateTime()>;
  static constexpr std::chrono::seconds kTestPrintLimit{15};

  // `shared` (may be null): where core errors are reported. `timers`: the test print's limit.
  // `now_utc`: the test receipt's time.
  SettingsNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, frame::TimerSource* timers,
                   Clock now_utc, QObject* parent = nullptr);
  explicit SettingsNotifier(QObject* parent = nullptr);
  ~SettingsNotifier() override;
  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  frame::TimerSource* timers() const { return timers_; }
  void set_timers(frame::TimerSource* timers);

  void set_printer(PrinterAccess printer) { printer_ = std::move(printer); }

  const core_bridge::DeviceConfigView& config() const { return config_; }
  QString brand() const { return brand_; }
  const QList<core_bridge::DiagLogView>& diagnostics() const { return diagnostics_; }
  QVariantList qml_diagnostics() const;
  int pending_outbox() const { return pending_outbox_; }
  QString print_state() const { return print_state_; }
  const QList<PrinterAccess::Device>& paired_devices() const { return paired_; }
  QVariantList qml_paired() const;
  bool scanning_bt() const { return scanning_bt_; }
  bool has_floor() const { return has_floor_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  const std::optional<core_bridge::UiText>& write_error() const { return write_error_; }
  QVariant qml_error() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }
  QVariant qml_write_error() const { return write_error_ ? QVariant::fromValue(*write_error_) : QVariant(); }
  bool has_own_open_till() const { return own_till_; }
  void set_has_own_open_till(bool v);
  // Who is signed in as the shell knows it (the ready scope passes on each change): the profile
  // card follows a new session or own till at once, without waiting for the next load.
  void follow_shell(const std::optional<core_bridge::SessionSnapshot>& session,
                    const std::optional<core_bridge::TillView>& own_till);
  QString printer_address() const { return printer_address_of(config_); }
  bool printer_is_bound() const { return printer_bound(config_); }
  int paper_dots() const { return static_cast<int>(effective_paper_dots(config_)); }
  QVariantMap figures() const { return figures_; }
  QVariantMap profile() const { return profile_; }
  QString legal_host() const;
  // Reads the figures again (the device sheet's live LAN lines, each tick).
  Q_INVOKABLE void refreshFigures();
  // The device sheet's live LAN lines: the figures read again every 3 s from `startLanTicks` until
  // `stopLanTicks` (or this notifier is gone).
  Q_INVOKABLE void startLanTicks();
  Q_INVOKABLE void stopLanTicks();
  // Puts `text` on the system clipboard (the legal sheet's addresses).
  Q_INVOKABLE void copyText(const QString& text) const;
  // A stamp as the core formats it for screens.
  Q_INVOKABLE QString formatStamp(const QString& stamp) const;

  // Every field afresh (also clears the refusal, the write error and the print state).
  Q_INVOKABLE void load();
  const std::optional<QString>& kitchen_routing() const { return kitchen_routing_; }
  QVariant qml_kitchen_routing() const { return kitchen_routing_ ? QVariant(*kitchen_routing_) : QVariant(); }
  // The address text as typed; `brand` ("epson"/"star") replaces the chosen brand first when given.
  Q_INVOKABLE void persistPrinter(const QString& address, const QString& brand = QString());
  Q_INVOKABLE void setTransport(const QString& transport);
  Q_INVOKABLE void setPaperDots(int dots);
  Q_INVOKABLE void setReceiptStub(bool show);
  Q_INVOKABLE void setReceiptGetVelto(bool show);
  Q_INVOKABLE void setLanHub(const QString& hub);
  // Called when editing of the code ends: a blank code writes nothing.
  Q_INVOKABLE void setDeviceCode(const QString& code);
  Q_INVOKABLE void testPrint();
  Q_INVOKABLE void loadPairedDevices();
  Q_INVOKABLE void selectBtDevice(const QString& name, const QString& address);
  Q_INVOKABLE void clearDiagnostics();
  Q_INVOKABLE void clearWriteError();

  // The one sign-out of the signed-in area (settings, a waiter's page, the person menu): true when
  // signed out; false when refused (own till) or the logout failed, with `error` set.
  QFuture<bool> sign_out();
  // QML's way in: a refusal or a failed logout shows as `error`; a sign-out moves the shell's route.
  Q_INVOKABLE void signOut();

 signals:
  void changed();
  void figuresChanged();
  void sharedChanged();

 private:
  class Writer;
  using Write = std::function<QFuture<core_bridge::Reply<core_bridge::Unit>>()>;

  void reread_config();
  core_bridge::CoreHandle scope_core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }
  // A write's outcome: clears or sets the write error; true on success.
  bool note_write(const core_bridge::Reply<core_bridge::Unit>& reply);
  // One write, then the configuration re-read whatever came of it.
  void write_then_reread(Write write);
  void report(const core_bridge::VeltoError& error) const;
  void read_profile();
  // The figures follow the live stream: read again whenever the scope's stream comes or goes.
  void watch_realtime();
  void finish_print(std::uint64_t print, const QString& state);

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  QPointer<frame::TimerSource> timers_;
  Clock now_utc_;
  PrinterAccess printer_;
  std::unique_ptr<Writer> printer_writer_, hub_writer_;

  core_bridge::DeviceConfigView config_;
  QString brand_ = QStringLiteral("epson");
  QVariantMap profile_;
  QList<core_bridge::DiagLogView> diagnostics_;
  int pending_outbox_ = 0;
  QString print_state_ = QStringLiteral("idle");
  QList<PrinterAccess::Device> paired_;
  bool scanning_bt_ = false;
  bool has_floor_ = true;
  std::optional<core_bridge::UiText> error_, write_error_;
  std::optional<QString> kitchen_routing_;
  std::uint64_t routing_reads_ = 0;
  bool own_till_ = false;
  std::uint64_t loads_ = 0;   // the number of the last load started
  std::uint64_t prints_ = 0;  // the number of the last test print started
  std::uint64_t print_timer_ = 0;
  QVariantMap figures_;
  QMetaObject::Connection realtime_watch_;
  std::uint64_t lan_tick_ = 0;
};

}  // namespace velto::ui::settings
