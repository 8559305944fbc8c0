// LanOptions: the ports, deadlines and limits of the LAN node, given to the core (CoreEnv) like the
// network clients' limits. Production keeps the defaults.
#pragma once

#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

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
  // The beacon goes to the loopback's broadcast alone (this machine's terminals), never to the
  // network's.
  bool beacon_loopback_only = false;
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

// A LAN of this machine alone, for the tests that start terminals side by side: the variable names
// a UDP port of the test's own. The beacon goes to that port on the loopback's broadcast alone, the
// listener takes a port of the system's choosing and DNS-SD announces nothing, so terminals given
// different ports never meet, and none meets a terminal on the machine's ports (scripts/run's).
// Read from the process environment by the core's start (CoreEnv::env when given).
inline constexpr std::string_view kLanLoopbackPortVariable = "VELTO_LAN_LOOPBACK_PORT";

// The options for that variable's value: none unless it is a port number from 1 to 65535 in ASCII
// digits.
inline std::optional<LanOptions> loopback_lan_options(std::string_view port) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (port.empty() || error != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535) {
    return std::nullopt;
  }
  LanOptions options;
  options.tcp_port = 0;
  options.beacon_port = static_cast<std::uint16_t>(value);
  options.beacon_loopback_only = true;
  return options;
}

}  // namespace velto::lan
