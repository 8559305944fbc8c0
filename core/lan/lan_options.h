// LanOptions: the ports, deadlines and limits of the LAN node, given to the core (CoreEnv) like the
// network clients' limits. Production keeps the defaults.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/lan/lan_hub.h"
#include "core/obs/report_event.h"

namespace velto::lan {

class LanSyncHooks;
class DnsSdResponder;

using LanReport = std::function<void(std::string_view code, obs::ReportLevel level, std::string detail)>;

// Ports, deadlines and limits of the node. Production keeps the defaults; tests on 127.0.0.1 run
// with the beacon off and port 0 (an OS port) and shorten the deadlines.
struct LanOptions {
  std::uint16_t tcp_port = kLanTcpPort;
  std::uint16_t beacon_port = kLanBeaconPort;
  bool beacon = true;
  std::chrono::milliseconds exchange_deadline{5000};  // an exchange, and the wait for a request line
  std::chrono::milliseconds send_deadline{1500};      // a one-way send
  std::chrono::milliseconds request_idle{1000};       // longest silence while a request line is read
  std::size_t max_connections = 64;                   // accepted connections served at once; more are closed
  std::size_t max_connections_per_source = 16;        // of them from one address; more are closed
  LanReport report;                                   // empty: the crash reporter's background reports
  // Builds the node's sync hooks for a branch; empty: the sync protocol's (core/lansync/sync_hooks.h).
  std::function<std::shared_ptr<LanSyncHooks>(std::string_view branch_id)> make_hooks;
  // Makes the DNS-SD responder (core/lan/lan_dns_sd.h); empty: no DNS-SD. The product's start,
  // given no options, uses Avahi's (core/lan/lan_dns_sd_avahi.h).
  std::function<Result<std::unique_ptr<DnsSdResponder>>()> dns_sd;
};

}  // namespace velto::lan
