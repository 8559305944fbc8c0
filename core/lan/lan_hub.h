// The LAN hub setting read as an address: "host", "host:port", "[v6 address]:port" or "[v6 address]".
// The port is decimal with an optional leading "+"; a missing, empty, non-numeric or out-of-range
// port gives 47600. A text with more than one colon and no brackets is a bare IPv6 address on
// 47600: split at its last colon "fe80::1" would have been host "fe80:" on port 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velto::lan {

inline constexpr std::uint16_t kLanTcpPort = 47600;
inline constexpr std::uint16_t kLanBeaconPort = 47601;

struct HubAddress {
  std::string host;
  std::uint16_t port = kLanTcpPort;

  bool operator==(const HubAddress&) const = default;
};

}  // namespace velto::lan
