// DNS-SD: the node announces itself as "velto-<device id>" of type "_velto._tcp.local." on host
// "<device id>.local." with seven TXT entries (open_shift_id, device_id, branch_id, role, station_id,
// tcp_port, device_code) and browses the same type; each resolved service with an IPv4 address is
// noted as a peer (TXT tcp_port when it reads as a 16-bit decimal, "+" allowed, else the record's
// port), and a peer new to the table gets a link upkeep at once. Everything here only adds to the
// beacon and the UI's reports: failures are warnings ("lan.mdns_daemon", "lan.mdns_browse").
//
// The responder is a platform component behind DnsSdResponder (create, register, browse, shut
// down); LanOptions::dns_sd makes it, and tests give a fake.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "core/lan/lan_node.h"

namespace velto::lan {

inline constexpr std::string_view kDnsSdServiceType = "_velto._tcp.local.";

struct DnsSdService {
  std::string instance;
  std::string service_type;
  std::string host_name;
  std::uint16_t port = 0;
  std::map<std::string, std::string> txt;
};

struct DnsSdResolved {
  std::vector<std::string> ipv4;  // dotted text, in the resolver's order
  std::uint16_t port = 0;         // the service record's
  std::map<std::string, std::string> txt;
};

class DnsSdResponder : public LanResponder {
 public:
  // A refused registration is dropped by the caller.
  virtual Result<void> register_service(const DnsSdService& service) = 0;
  // Browses `type`: `resolved` for each resolved service, `ended` once when the stream ends. Both
  // may come on the responder's own thread; neither comes after shut_down().
  virtual Result<void> browse(std::string_view type, std::function<void(const DnsSdResolved&)> resolved,
                              std::function<void()> ended) = 0;
};

// Registers and browses for `node` when its options give a responder; reports its own failures.
void lan_dns_sd_start(LanNode& node);

// The TXT tcp_port as a port: digits only with an optional leading "+", at most 65535.
std::optional<std::uint16_t> txt_port(std::string_view text);

}  // namespace velto::lan
