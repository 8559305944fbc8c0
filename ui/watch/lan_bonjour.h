// LanBonjour: announces this terminal on the LAN by DNS-SD and browses for the branch's other
// terminals, telling the core of every peer it resolves (lan_note_peer).
//
// The service announced, from the core's lan_advert:
//   type "_velto._tcp", name "velto-n-" + device id, port: the advert's TCP port, text attributes
//   (all texts) "device_id", "branch_id", "role", "station_id" ("" when none), "device_code" (""
//   when none), "tcp_port" (decimal).
//
// Guarantees:
//   - `ensure` with no advert (the core's LAN is not running) stops announcing and browsing; with
//     an advert it announces it when it differs from the one announced (an unchanged advert is
//     neither stopped nor restarted) and browses when no browse runs.
//   - A failed announce or browse is forgotten, so the next `ensure` tries again; no failure is
//     shown and none escapes.
//   - Every resolved peer is noted at once and again every 4 s while the browse runs; a peer
//     without a usable host (`pick_host`) or device id is skipped; "tcp_port" that is not a number
//     gives the service's own port.
//   - `stop` ends the announce, the browse and the 4 s notes and forgets every peer.
// The DNS-SD service and the core calls used here are synchronous, so `ensure` and `stop` run one
// after the other in call order by construction. Peers' claims are not checked here: the core
// authenticates a peer's link itself. GUI thread only.
#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "frame/native_services.h"
#include "frame/timer_source.h"

namespace velto::ui::watch {

class LanBonjour : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kServiceType = "_velto._tcp";

  LanBonjour(frame::TimerSource& timers, core_bridge::CoreHandle core, frame::DnsSd& dns_sd, QObject* parent = nullptr);
  ~LanBonjour() override;

  void ensure();
  void stop();

  // The first address that parses and is not loopback when it is IPv4; else the first IPv6 that
  // is neither loopback nor link-local; none when there is neither.
  static std::optional<QString> pick_host(const QStringList& addresses);

  bool advertising() const { return advertised_.has_value(); }
  bool browsing() const { return browsing_; }
  int peer_count() const { return static_cast<int>(services_.size()); }

 private:
  struct Service {
    QStringList addresses;
    int port = 0;
    QVariantMap attributes;
  };
  void advertise(const core_bridge::LanAdvertView& advert);
  void browse();
  void stop_broadcast();
  void stop_discovery();
  void note(const Service& service);
  void note_all();

  frame::TimerSource& timers_;
  const core_bridge::CoreHandle core_;
  QPointer<frame::DnsSd> dns_sd_;  // the engine's; it may go first
  std::optional<core_bridge::LanAdvertView> advertised_;
  bool browsing_ = false;
  std::uint64_t note_timer_ = 0;
  QMap<QString, Service> services_;
};

}  // namespace velto::ui::watch
