/*
 * Mirrors the core's device configuration for the settings screen and sends edits back to it. A
 * change goes out as one asynchronous core call, then reread_config() copies what the core now
 * holds into config_ and emits changed, which is also wired to refreshFigures(). The two typed
 * fields go through a Writer that queues, while switches and pickers write at once. Replies arrive
 * in frame::when callbacks, which check a QPointer before touching the notifier; load() and
 * testPrint() also compare a run number, so an overtaken run cannot overwrite a newer one. After
 * construction the core is picked by scope_core(), which prefers the shared state's core over the
 * one handed in.
 */
#include "settings/settings_notifier.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

#include <utility>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::settings {

namespace api = core_bridge::api;
using core_bridge::DeviceConfigView;
using core_bridge::Reply;
using core_bridge::UiText;
using core_bridge::Unit;
using core_bridge::VeltoError;

namespace {

// Has to match the default of PrinterAddress::port: printer_address_of() hides this port and
// parse_printer_address() fills it in again, so a bare host survives the trip through the text
// field unchanged.
constexpr quint16 kDefaultPort = 9100;

// An absent transport, like any other word, counts as a network printer.
bool is_bluetooth(const DeviceConfigView& config) {
  return config.printer_transport.value_or(QString()) == QStringLiteral("bluetooth");
}

}  // namespace

// Inverse of parse_printer_address() for a stored host: host "till-printer" with port 9101 gives
// "till-printer:9101", with 9100 or no port just "till-printer". A port without a host gives an
// empty text.
QString printer_address_of(const DeviceConfigView& config) {
  const QString host = config.printer_host.value_or(QString()).trimmed();
  if (host.isEmpty()) return {};
  if (!config.printer_port || *config.printer_port == kDefaultPort) return host;
  return host + u':' + QString::number(*config.printer_port);
}

std::optional<PrinterAddress> parse_printer_address(const QString& text) {
  const QString trimmed = text.trimmed();
  PrinterAddress out;
  const qsizetype colon = trimmed.lastIndexOf(u':');
  QString host = trimmed;
  if (colon >= 0) {
    host = trimmed.left(colon);
    bool number = false;
    // Read as a 64-bit number so the range check sees the value as typed. Cast straight to
    // quint16, 70000 would wrap to 70000 - 65536 = 4464 and pass as a valid port.
    const qlonglong port = trimmed.mid(colon + 1).toLongLong(&number);
    if (number) {
      if (port < 1 || port > 65535) return std::nullopt;
      out.port = static_cast<quint16>(port);
    }
  }
  if (!host.isEmpty()) out.host = host;
  return out;
}

// Looks just at the address of the chosen transport: with "bluetooth" set, a network host still
// stored from before does not count as a printer.
bool printer_bound(const DeviceConfigView& config) {
  if (is_bluetooth(config)) return !config.printer_bt_address.value_or(QString()).trimmed().isEmpty();
  return !config.printer_host.value_or(QString()).trimmed().isEmpty();
}

// Presence decides, not the value: a stored 0 is returned as 0, and the defaults apply only when
// nothing is stored.
quint32 effective_paper_dots(const DeviceConfigView& config) {
  if (config.printer_paper_dots) return *config.printer_paper_dots;
  return is_bluetooth(config) ? 384 : 576;
}

// The match is exact and case-sensitive, so "Star" gives "epson".
QString printer_brand_of(const DeviceConfigView& config) {
  return config.printer_brand.value_or(QString()) == QStringLiteral("star") ? QStringLiteral("star")
                                                                             : QStringLiteral("epson");
}

// One setting's writes: one in flight, the latest waiting (a newer one replaces it), the
// configuration re-read after the last.
class SettingsNotifier::Writer {
 public:
  explicit Writer(SettingsNotifier* owner) : owner_(owner) {}

  // With texts A, B and C submitted while A is in flight, B waits and is then replaced by C, so
  // the core sees A and then C. Each Write must carry its own values, because it may run long
  // after it was submitted.
  void submit(Write write) {
    if (running_) {
      waiting_ = std::move(write);
      return;
    }
    run(std::move(write));
  }

 private:
  void run(Write write) {
    running_ = true;
    // The notifier owns this writer, so a live self also means that the captured this is still
    // valid; no member may be touched before that check.
    QPointer<SettingsNotifier> self(owner_);
    frame::when(write(), [self, this](Reply<Unit> reply) {
      if (!self) return;
      running_ = false;
      self->note_write(reply);
      if (waiting_) {
        // Taken out and reset before running: a moved-from optional still holds a value, so
        // without the reset the emptied write would be run again on the next reply. It also frees
        // the slot for a text typed while this one is in flight.
        Write next = std::move(*waiting_);
        waiting_.reset();
        run(std::move(next));
        return;
      }
      // Reached only when nothing waits. Reading after an intermediate write would put an older
      // text back into the configuration the field shows.
      self->reread_config();
    });
  }

  SettingsNotifier* owner_;
  bool running_ = false;
  std::optional<Write> waiting_;
};

SettingsNotifier::SettingsNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, frame::TimerSource* timers,
                                   Clock now_utc, QObject* parent)
    : QObject(parent),
      core_(std::move(core)),
      shared_(shared),
      timers_(timers),
      now_utc_(std::move(now_utc)),
      printer_writer_(std::make_unique<Writer>(this)),
      hub_writer_(std::make_unique<Writer>(this)) {
  // Read synchronously so the first screen has a configuration before load() is called. A failed
  // read leaves the default-constructed one.
  const auto config = api::device_config(core_);
  if (config.ok()) config_ = config.value();
  brand_ = printer_brand_of(config_);
  // Whatever emits changed thereby refreshes the figures too. refreshFigures() itself emits
  // figuresChanged and not changed, which keeps this from looping.
  connect(this, &SettingsNotifier::changed, this, &SettingsNotifier::refreshFigures);
  watch_realtime();
  refreshFigures();
}

void SettingsNotifier::watch_realtime() {
  // The former connection goes first; otherwise a replaced shared state would go on triggering
  // refreshes. On the first call the handle is empty and this does nothing.
  disconnect(realtime_watch_);
  if (shared_)
    realtime_watch_ = connect(shared_->realtime_connected(), &frame::FlagNotifier::changed, this, &SettingsNotifier::refreshFigures);
}

QString SettingsNotifier::legal_host() const {
#ifdef VELTO_LEGAL_HOST
  // QStringLiteral needs a literal, so the build has to define the macro with its quotes.
  return QStringLiteral(VELTO_LEGAL_HOST);
#else
  return QStringLiteral("example.com");
#endif
}

// Collects all figures into a fresh map in which a failed read becomes an empty text, 0, false or
// an invalid QVariant, so one failure does not hide the rest.
void SettingsNotifier::refreshFigures() {
  const auto text = [](const Reply<QString>& r) { return r.ok() ? r.value() : QString(); };
  const QString base = text(api::base_url(scope_core())).trimmed();
  QString host = QStringLiteral("\u2014");
  if (!base.isEmpty()) {
    const QUrl url(base);
    // A text without a scheme, such as "till-server", parses as a path with an empty host; it is
    // then shown whole instead of blank.
    host = url.isValid() && !url.host().isEmpty() ? url.host() : base;
  }
  const auto skew = api::clock_skew_minutes(scope_core());
  const auto active = api::lan_active(scope_core());
  const auto lan = api::lan_status(scope_core());
  const auto peers = api::lan_peer_count(scope_core());
  bool realtime = false;
  // A subscription counts as live only while the stream is connected. Without a shared state there
  // is no connection flag to ask, so the subscription alone decides.
  if (!shared_ || shared_->realtime_connected()->value()) {
    const auto subscribed = api::is_realtime_subscribed(scope_core());
    realtime = subscribed.ok() && subscribed.value();
  }
  QVariantMap next{{QStringLiteral("version"), text(api::version(scope_core()))},
                   {QStringLiteral("serverHost"), host},
                   {QStringLiteral("server"), base.isEmpty() ? QStringLiteral("\u2014") : base},
                   {QStringLiteral("environment"), text(api::environment(scope_core()))},
                   {QStringLiteral("deviceCode"), text(api::device_code(scope_core()))},
                   {QStringLiteral("clockSkew"), skew.ok() ? skew.value() : 0},
                   {QStringLiteral("lanActive"), active.ok() && active.value()},
                   {QStringLiteral("realtime"), realtime},
                   {QStringLiteral("lanPeers"), peers.ok() ? static_cast<int>(peers.value()) : 0},
                   {QStringLiteral("lanRunning"), lan.ok() && lan.value().running},
                   {QStringLiteral("lanPort"), lan.ok() && lan.value().tcp_port ? QVariant(*lan.value().tcp_port) : QVariant()},
                   {QStringLiteral("lanBonjour"), lan.ok() && lan.value().dns_sd_recent},
                   {QStringLiteral("lanMdns"), lan.ok() && lan.value().mdns_ok},
                   {QStringLiteral("lanBeacon"), lan.ok() && lan.value().beacon_ok},
                   {QStringLiteral("lanManual"), lan.ok() ? static_cast<int>(lan.value().manual_peers) : 0},
                   {QStringLiteral("lanLastError"), lan.ok() && lan.value().last_error ? QVariant(*lan.value().last_error) : QVariant()}};
  // This runs on every changed and every LAN tick; the comparison keeps QML bindings from
  // re-evaluating when no figure moved.
  if (next == figures_) return;
  figures_ = next;
  emit figuresChanged();
}

void SettingsNotifier::startLanTicks() {
  // A nonzero lan_tick_ means a tick is pending, so repeated calls do not start a second chain.
  if (!timers_ || lan_tick_ != 0) return;
  QPointer<SettingsNotifier> self(this);
  lan_tick_ = timers_->start(this, std::chrono::seconds(3), [self] {
    if (!self) return;
    // Cleared before startLanTicks() is called again, since its guard would otherwise see a
    // pending tick and the chain would end after one round.
    self->lan_tick_ = 0;
    self->refreshFigures();
    self->startLanTicks();
  });
}

void SettingsNotifier::stopLanTicks() {
  if (timers_ && lan_tick_ != 0) timers_->cancel(lan_tick_);
  lan_tick_ = 0;
}

void SettingsNotifier::copyText(const QString& text) const {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

// A stamp the core cannot format is shown as it came.
QString SettingsNotifier::formatStamp(const QString& stamp) const {
  const auto formatted = api::format_stamp(scope_core(), stamp);
  return formatted.ok() ? formatted.value() : stamp;
}

// Leaves the core, timers and clock empty: set_shared() supplies the core and the first
// configuration read. Until set_timers() is called, test prints have no time limit and LAN ticks
// do not start.
SettingsNotifier::SettingsNotifier(QObject* parent)
    : QObject(parent), printer_writer_(std::make_unique<Writer>(this)), hub_writer_(std::make_unique<Writer>(this)) {
  connect(this, &SettingsNotifier::changed, this, &SettingsNotifier::refreshFigures);
}

// Defined here, not in the header, because deleting the unique_ptr members needs the complete
// Writer type.
SettingsNotifier::~SettingsNotifier() = default;

// The pointer is stored first because watch_realtime() and scope_core() both read it.
// reread_config() then reads from the new core, and its changed signal refreshes the figures as
// well.
void SettingsNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  watch_realtime();
  emit sharedChanged();
  reread_config();
  brand_ = printer_brand_of(config_);
}

void SettingsNotifier::set_timers(frame::TimerSource* timers) {
  if (timers_ == timers) return;
  timers_ = timers;
  emit sharedChanged();
}

QVariantList SettingsNotifier::qml_diagnostics() const {
  QVariantList out;
  for (const auto& entry : diagnostics_) out.append(QVariant::fromValue(entry));
  return out;
}

QVariantList SettingsNotifier::qml_paired() const {
  QVariantList out;
  for (const auto& d : paired_) out.append(QVariantMap{{QStringLiteral("name"), d.name}, {QStringLiteral("address"), d.address}});
  return out;
}

void SettingsNotifier::set_has_own_open_till(bool v) {
  if (own_till_ == v) return;
  own_till_ = v;
  emit changed();
}

// Without a shared state there is nobody to report to; callers that show an error set it
// themselves.
void SettingsNotifier::report(const VeltoError& error) const {
  if (shared_) shared_->connectivity_refresh()->report_error(error);
}

// A failed read keeps the last known configuration. The signal goes out even when nothing differs,
// so the figures are read again after a write. brand_ is left alone, which keeps the picker on the
// brand the user chose.
void SettingsNotifier::reread_config() {
  const auto config = api::device_config(scope_core());
  if (config.ok() && !(config.value() == config_)) config_ = config.value();
  emit changed();
}

bool SettingsNotifier::note_write(const Reply<Unit>& reply) {
  if (reply.ok()) {
    if (write_error_) {
      write_error_.reset();
      emit changed();
    }
    return true;
  }
  // A failed reply without a VeltoError is a fault with no core wording, so it gets the generic
  // text and is not reported.
  if (const VeltoError* error = reply.error()) {
    report(*error);
    write_error_ = UiText::of_error(*error);
  } else {
    write_error_ = UiText::of_key(QStringLiteral("err.generic"));
  }
  emit changed();
  return false;
}

// No queue here: every call starts its write immediately, which suits single taps. Text that
// changes with each keystroke belongs in a Writer.
void SettingsNotifier::write_then_reread(Write write) {
  QPointer<SettingsNotifier> self(this);
  frame::when(write(), [self](Reply<Unit> reply) {
    if (!self) return;
    self->note_write(reply);
    self->reread_config();
  });
}

void SettingsNotifier::read_profile() {
  std::optional<core_bridge::SessionSnapshot> session;
  if (const auto read = api::current_session(scope_core()); read.ok()) session = read.value();
  std::optional<core_bridge::TillView> own;
  // The till is asked only when the session yields no name, which saves a core call in the usual
  // signed-in case.
  if (!session || session->display_name.isEmpty()) {
    if (const auto read = api::own_open_till(scope_core()); read.ok()) own = read.value();
  }
  follow_shell(session, own);
}

// Shared by load() and the shell, so both apply the same order: a session with an empty name and a
// till whose teller is "Teller 1" shows "Teller 1", with the role still taken from the session.
// Equal profiles emit nothing.
void SettingsNotifier::follow_shell(const std::optional<core_bridge::SessionSnapshot>& session,
                                    const std::optional<core_bridge::TillView>& own_till) {
  QString name = session ? session->display_name : QString();
  const QString role = session ? session->role : QString();
  if (name.isEmpty() && own_till) name = own_till->teller_name;
  QVariantMap next{{QStringLiteral("name"), name}, {QStringLiteral("role"), role}};
  if (next == profile_) return;
  profile_ = std::move(next);
  emit changed();
}

void SettingsNotifier::load() {
  // If a second load starts, loads_ becomes 2 and the callbacks of the first, holding 1, return
  // without starting their next read or publishing anything.
  const std::uint64_t load = ++loads_;
  QPointer<SettingsNotifier> self(this);
  // Routing has its own number because it runs beside the chain below and publishes on its own,
  // without waiting for the logs or the floor.
  const std::uint64_t routing = ++routing_reads_;
  frame::when(api::kitchen_routing_mode(scope_core()), [self, routing](Reply<std::optional<QString>> mode) {
    if (!self || routing != self->routing_reads_) return;
    if (!mode.ok()) {
      if (mode.error()) self->report(*mode.error());
      return;
    }
    if (self->kitchen_routing_ == mode.value()) return;
    self->kitchen_routing_ = mode.value();
    emit self->changed();
  });
  read_profile();
  const auto config = api::device_config(scope_core());
  // Gathers the results of the chain so the fields change together with a single changed. The
  // initial values are what a failed read leaves behind: no pending changes, no logs, a floor
  // assumed present.
  struct Reads {
    DeviceConfigView config;
    int pending = 0;
    QList<core_bridge::DiagLogView> logs;
    bool has_floor = true;
  };
  auto reads = std::make_shared<Reads>();
  if (config.ok()) reads->config = config.value();
  // Each read awaited before the next; a later load makes this one's outcome stale.
  frame::when(api::pending_outbox_count(scope_core()), [self, load, reads](Reply<quint32> count) {
    if (!self || load != self->loads_) return;
    if (count.ok()) reads->pending = static_cast<int>(count.value());
    else if (count.error()) self->report(*count.error());
    frame::when(api::recent_logs(self->scope_core()), [self, load, reads](Reply<QList<core_bridge::DiagLogView>> logs) {
      if (!self || load != self->loads_) return;
      if (logs.ok()) reads->logs = logs.value();
      else if (logs.error()) self->report(*logs.error());
      frame::when(api::floor_layout(self->scope_core()),
                  [self, load, reads](Reply<core_bridge::FloorLayoutView> floor) {
        if (!self || load != self->loads_) return;
        // A floor that was read but has no tables counts as none.
        if (floor.ok()) reads->has_floor = !floor.value().tables.isEmpty();
        else if (floor.error()) self->report(*floor.error());
        self->config_ = reads->config;
        self->brand_ = printer_brand_of(reads->config);
        self->pending_outbox_ = reads->pending;
        self->diagnostics_ = reads->logs;
        self->has_floor_ = reads->has_floor;
        // Also detaches a test print still under way: finish_print() acts only in the "printing"
        // state, so its outcome will not show after a load.
        self->print_state_ = QStringLiteral("idle");
        self->paired_.clear();
        self->scanning_bt_ = false;
        self->error_.reset();
        self->write_error_.reset();
        emit self->changed();
      });
    });
  });
}

void SettingsNotifier::persistPrinter(const QString& address, const QString& brand) {
  // The brand is taken before the address is checked, so the picker keeps the choice even if the
  // port is rejected. An empty or unknown brand keeps the current one.
  if (brand == QStringLiteral("star") || brand == QStringLiteral("epson")) {
    brand_ = brand;
    emit changed();
  }
  const std::optional<PrinterAddress> parsed = parse_printer_address(address);
  if (!parsed) {
    write_error_ = UiText::of_key(QStringLiteral("settings.printer_port_invalid"));
    emit changed();
    return;
  }
  const core_bridge::CoreHandle core = scope_core();
  // Copied now because the write may wait in the queue; reading brand_ later could pair this
  // address with a brand picked afterwards.
  const QString brand_text = brand_;
  printer_writer_->submit([core, parsed = *parsed, brand_text] {
    return api::set_device_printer(core, parsed.host, parsed.port, brand_text);
  });
}

void SettingsNotifier::setLanHub(const QString& hub) {
  const QString trimmed = hub.trimmed();
  // An emptied field is sent as no hub at all, not as a hub with an empty name.
  const std::optional<QString> value = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
  const core_bridge::CoreHandle core = scope_core();
  hub_writer_->submit([core, value] { return api::set_device_lan_hub(core, value); });
}

void SettingsNotifier::setTransport(const QString& transport) {
  const core_bridge::CoreHandle core = scope_core();
  QPointer<SettingsNotifier> self(this);
  // Written out instead of using write_then_reread() because the paired list has to load after the
  // configuration has been re-read.
  frame::when(api::set_device_printer_transport(core, transport), [self, transport](Reply<Unit> reply) {
    if (!self) return;
    self->note_write(reply);
    self->reread_config();
    if (transport == QStringLiteral("bluetooth")) self->loadPairedDevices();
  });
}

void SettingsNotifier::setPaperDots(int dots) {
  const core_bridge::CoreHandle core = scope_core();
  write_then_reread([core, dots] { return api::set_device_printer_paper(core, static_cast<quint32>(dots)); });
}

void SettingsNotifier::setReceiptStub(bool show) {
  const core_bridge::CoreHandle core = scope_core();
  write_then_reread([core, show] { return api::set_device_receipt_stub(core, show); });
}

void SettingsNotifier::setReceiptGetVelto(bool show) {
  const core_bridge::CoreHandle core = scope_core();
  write_then_reread([core, show] { return api::set_device_receipt_get_velto(core, show); });
}

void SettingsNotifier::setDeviceCode(const QString& code) {
  // Every write registers the terminal with the service: a blank code (mid-edit) is never sent.
  if (code.trimmed().isEmpty()) return;
  (void)api::set_device_code(scope_core(), code.trimmed());
}

// The listing is a plain synchronous call, so changed is emitted before it to let directly
// connected listeners see scanning_bt_ as true. Without a paired function the list becomes empty.
void SettingsNotifier::loadPairedDevices() {
  scanning_bt_ = true;
  emit changed();
  paired_ = printer_.paired ? printer_.paired() : QList<PrinterAccess::Device>{};
  scanning_bt_ = false;
  emit changed();
}

void SettingsNotifier::selectBtDevice(const QString& name, const QString& address) {
  if (printer_.disconnect_bluetooth) printer_.disconnect_bluetooth();
  const core_bridge::CoreHandle core = scope_core();
  // The core call takes the address before the name, the reverse of this method. Both are
  // QStrings, so swapping them would still compile.
  write_then_reread([core, name, address] { return api::set_device_printer_bt(core, address, name); });
}

void SettingsNotifier::clearDiagnostics() {
  QPointer<SettingsNotifier> self(this);
  frame::when(api::clear_logs(scope_core()), [self](Reply<Unit> reply) {
    if (!self) return;
    if (reply.error()) self->report(*reply.error());
    self->diagnostics_.clear();
    emit self->changed();
  });
}

void SettingsNotifier::clearWriteError() {
  if (!write_error_) return;
  write_error_.reset();
  emit changed();
}

void SettingsNotifier::finish_print(std::uint64_t print, const QString& state) {
  // The first outcome wins. If the limit has already set "failed", a late "printed" finds another
  // state and is dropped; if print 2 has started, an outcome carrying number 1 is dropped by its
  // number.
  if (print != prints_ || print_state_ != QStringLiteral("printing")) return;
  if (timers_ && print_timer_ != 0) timers_->cancel(print_timer_);
  print_timer_ = 0;
  print_state_ = state;
  emit changed();
}

void SettingsNotifier::testPrint() {
  // Read afresh so a printer bound moments ago counts; the last known configuration serves if the
  // read fails.
  const auto now = api::device_config(scope_core());
  const DeviceConfigView config = now.ok() ? now.value() : config_;
  if (!printer_bound(config) || !printer_.send) {
    print_state_ = QStringLiteral("noPrinter");
    emit changed();
    return;
  }
  const std::uint64_t print = ++prints_;
  print_state_ = QStringLiteral("printing");
  emit changed();
  QPointer<SettingsNotifier> self(this);
  if (timers_) {
    // A new print replaces the limit of the one before, whose outcome no longer matters now that
    // prints_ has moved on.
    if (print_timer_ != 0) timers_->cancel(print_timer_);
    print_timer_ = timers_->start(this, kTestPrintLimit, [self, print] {
      if (self) self->finish_print(print, QStringLiteral("failed"));
    });
  }
  const auto session = api::current_session(scope_core());
  const std::optional<core_bridge::SessionSnapshot> signed_in =
      session.ok() ? session.value() : std::optional<core_bridge::SessionSnapshot>();
  const auto line_name = api::tr(scope_core(), QStringLiteral("settings.test_receipt_line"));
  // The receipt's boxed number is the head of its local id ("test" of "test-print"), in the
  // language of the paper: an Arabic test receipt names itself "تجربة", not "test".
  const auto number_word = api::tr(scope_core(), QStringLiteral("settings.test_receipt_number"));

  core_bridge::ReceiptLineView line;
  // Without a translation the key itself is printed, so the line is not blank.
  line.name = line_name.ok() ? line_name.value() : QStringLiteral("settings.test_receipt_line");
  line.qty = 1;
  line.kind = QStringLiteral("item");
  core_bridge::ReceiptView receipt;
  QString word = number_word.ok() ? number_word.value() : QString();
  // A word the catalog lacks, or one its own hyphen would cut short, keeps the English one.
  if (word.isEmpty() || word.contains(u'-') || word == QLatin1String("settings.test_receipt_number")) word = QStringLiteral("test");
  receipt.local_order_id = word + QStringLiteral("-print");
  receipt.display_number = QString();
  receipt.lines = {line};
  receipt.payment_label = QStringLiteral("\u2014");
  if (signed_in) receipt.teller_name = signed_in->display_name;
  // Without a clock the invalid QDateTime turns into an empty text.
  receipt.created_at = (now_utc_ ? now_utc_() : QDateTime()).toUTC().toString(Qt::ISODateWithMs);

  // Taken from the configuration just read, not from brand_, which may hold a choice the core has
  // not stored yet.
  const auto brand = printer_brand_of(config) == QStringLiteral("star") ? core_bridge::CoreEnums::PrinterBrand::Star
                                                                        : core_bridge::CoreEnums::PrinterBrand::Epson;
  frame::when(api::render_receipt(scope_core(), receipt, config.branch_name.value_or(QString()),
                      signed_in ? signed_in->currency_code : QString(), 32, brand), [self, print](Reply<QByteArray> bytes) {
        if (!self || print != self->prints_) return;
        if (!bytes.ok()) {
          if (bytes.error()) self->report(*bytes.error());
          self->finish_print(print, QStringLiteral("failed"));
          return;
        }
        // Sending starts only once rendering has delivered the bytes. Both steps end in
        // finish_print(), which also cancels the limit.
        frame::when(self->printer_.send(bytes.value()), [self, print](bool sent) {
          if (self) self->finish_print(print, sent ? QStringLiteral("printed") : QStringLiteral("failed"));
        });
      });
}

QFuture<bool> SettingsNotifier::sign_out() {
  // Checked before any call, so a refusal leaves the realtime subscription and the LAN running.
  if (own_till_) {
    error_ = UiText::of_key(QStringLiteral("settings.sign_out_shift_open"));
    emit changed();
    return QtFuture::makeReadyFuture(false);
  }
  (void)api::unsubscribe_realtime(scope_core());
  QPointer<SettingsNotifier> self(this);
  const core_bridge::CoreHandle core = scope_core();
  // QPromise can only be moved, while the nested callbacks both need it; the shared pointer keeps
  // it alive until the last one has run.
  auto promise = std::make_shared<QPromise<bool>>();
  QFuture<bool> answer = promise->future();
  promise->start();
  frame::when(api::lan_stop(core), [self, core, promise](Reply<Unit> stopped) {
    // A LAN stop that failed is reported; the logout goes ahead.
    if (self && stopped.error()) self->report(*stopped.error());
    // Started from the reply to lan_stop, so the LAN has answered before the logout begins. The
    // core handle is captured by value, which lets the logout proceed even if the notifier is gone
    // by then.
    frame::when(api::logout(core, false), [self, promise](Reply<Unit> out) {
      bool signed_out = out.ok();
      if (self && !signed_out) {
        if (const VeltoError* error = out.error()) {
          self->report(*error);
          self->error_ = UiText::of_error(*error);
        } else {
          self->error_ = UiText::of_key(QStringLiteral("err.generic"));
        }
        emit self->changed();
      }
      // Outside the check on self on purpose: whoever holds the future gets an answer even when
      // the notifier was destroyed while the logout ran.
      promise->addResult(signed_out);
      promise->finish();
    });
  });
  return answer;
}

void SettingsNotifier::signOut() { sign_out(); }

}  // namespace velto::ui::settings
