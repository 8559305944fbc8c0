/*
 * Keeps the DNS-SD announce in step with the core's lan_advert and feeds discovered peers back to
 * the core. From ensure on, signals drive the flow: a found name is resolved, a resolved service
 * is stored in services_ and noted, a lost one is removed. note_all replays the stored services on
 * a timer that it arms anew each round. advertised_ and browsing_ record what the DNS-SD service
 * has accepted, and ensure decides from them what is left to do.
 */
#include "watch/lan_bonjour.h"

#include <QHostAddress>
#include <chrono>

#include "core_bridge/gen/stubs.h"

namespace velto::ui::watch {

namespace api = core_bridge::api;

namespace {
constexpr std::chrono::milliseconds kNoteEvery{4000};

QString attribute(const QVariantMap& attributes, const char* key) {
  return attributes.value(QLatin1String(key)).toString();
}
std::optional<QString> optional_attribute(const QVariantMap& attributes, const char* key) {
  auto it = attributes.constFind(QLatin1String(key));
  // Only a missing key gives nullopt; a key that is present with an empty text gives an empty
  // string.
  if (it == attributes.constEnd()) return std::nullopt;
  return it->toString();
}
}  // namespace

LanBonjour::LanBonjour(frame::TimerSource& timers, core_bridge::CoreHandle core, frame::DnsSd& dns_sd, QObject* parent)
    : QObject(parent), timers_(timers), core_(std::move(core)), dns_sd_(&dns_sd) {}

LanBonjour::~LanBonjour() {
  // The DNS-SD service belongs to the engine and may outlive us: leave it announcing nothing.
  stop();
}

void LanBonjour::ensure() {
  if (dns_sd_ == nullptr) return;
  auto advert = api::lan_advert(core_);
  // A failed query changes nothing; only a successful answer without an advert stops the announce
  // and the browse.
  if (!advert.ok()) return;
  if (!advert.value()) {
    stop();
    return;
  }
  if (advertised_ != *advert.value()) advertise(*advert.value());
  if (!browsing_) browse();
}

void LanBonjour::advertise(const core_bridge::LanAdvertView& advert) {
  // This clears advertised_, so the advert passed in must not be a reference to advertised_
  // itself.
  stop_broadcast();
  advertised_ = advert;
  const QVariantMap attributes{
      {QStringLiteral("device_id"), advert.device_id},
      {QStringLiteral("branch_id"), advert.branch_id},
      {QStringLiteral("role"), advert.role},
      {QStringLiteral("station_id"), advert.station_id.value_or(QString())},
      {QStringLiteral("device_code"), advert.device_code.value_or(QString())},
      {QStringLiteral("tcp_port"), QString::number(advert.tcp_port)},
  };
  if (!dns_sd_->advertise(QLatin1String(kServiceType), QStringLiteral("velto-n-") + advert.device_id, advert.tcp_port,
                          attributes)) {
    advertised_.reset();
  }
}

void LanBonjour::browse() {
  connect(dns_sd_, &frame::DnsSd::serviceFound, this, [this](const QString& name) {
    if (dns_sd_) dns_sd_->resolve(name);
  });
  connect(dns_sd_, &frame::DnsSd::serviceResolved, this,
          [this](const QString& name, const QStringList& addresses, int port, const QVariantMap& attributes) {
            Service service{addresses, port, attributes};
            services_.insert(name, service);
            note(service);
          });
  connect(dns_sd_, &frame::DnsSd::serviceLost, this, [this](const QString& name) { services_.remove(name); });
  // The signals are connected first, so events raised during this call are caught. On refusal they
  // are disconnected again; otherwise the next attempt would add a second set and handle each
  // event twice.
  if (!dns_sd_->browse(QLatin1String(kServiceType))) {
    stop_discovery();
    return;
  }
  browsing_ = true;
  if (note_timer_ == 0) {
    note_timer_ = timers_.start(this, kNoteEvery, [this] { note_all(); });
  }
}

void LanBonjour::note_all() {
  // Armed before the notes, so that a stop reached from one of them cancels this timer instead of
  // being followed by a new one.
  note_timer_ = timers_.start(this, kNoteEvery, [this] { note_all(); });
  // A copy: noting reaches the core, which must not see the map change under it.
  const auto services = services_;
  for (const Service& service : services) note(service);
}

void LanBonjour::note(const Service& service) {
  const auto host = pick_host(service.addresses);
  const QString device_id = attribute(service.attributes, "device_id");
  if (!host || device_id.isEmpty()) return;
  bool number = false;
  const uint tcp_port = attribute(service.attributes, "tcp_port").toUInt(&number);
  // The text "47001" wins over the service's port; a missing text, "abc" or "70000" falls back to
  // it.
  const int port = number && tcp_port <= 65535 ? static_cast<int>(tcp_port) : service.port;
  if (port < 0 || port > 65535) return;
  (void)api::lan_note_peer(core_, device_id, attribute(service.attributes, "branch_id"), *host,
                           static_cast<quint16>(port), attribute(service.attributes, "role"),
                           optional_attribute(service.attributes, "station_id"),
                           optional_attribute(service.attributes, "device_code"));
}

std::optional<QString> LanBonjour::pick_host(const QStringList& addresses) {
  std::optional<QString> v6;
  for (const QString& text : addresses) {
    QHostAddress address;
    if (!address.setAddress(text.trimmed()) || address.isLoopback()) continue;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) return address.toString();
    if (address.protocol() == QAbstractSocket::IPv6Protocol && !address.isLinkLocal() && !v6) v6 = address.toString();
  }
  return v6;
}

void LanBonjour::stop() {
  stop_broadcast();
  stop_discovery();
}

void LanBonjour::stop_broadcast() {
  // Read before the reset, so stopAdvertising is called only for an announce that was made.
  const bool was = advertised_.has_value();
  advertised_.reset();
  if (was && dns_sd_) dns_sd_->stopAdvertising();
}

void LanBonjour::stop_discovery() {
  timers_.cancel(note_timer_);
  note_timer_ = 0;
  services_.clear();
  if (dns_sd_) disconnect(dns_sd_, nullptr, this, nullptr);
  if (browsing_ && dns_sd_) dns_sd_->stopBrowsing();
  browsing_ = false;
}

}  // namespace velto::ui::watch
