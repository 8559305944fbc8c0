// The UDP beacon: while the node runs, it broadcasts a signed Beacon to 255.255.255.255 on the
// beacon port at once and then 3 s after each send (on the node's sleeper), and listens on the
// same socket for its peers' beacons. Each beacon also goes to 127.255.255.255, the loopback's
// broadcast: every terminal on this machine hears it from 127.0.0.1 with no network at all (an
// offline laptop running two terminals), and nothing of it leaves the machine; with the option
// beacon_loopback_only it goes there alone. The datagram is the JSON text of a SignedFrame whose msg is
// the Beacon, nothing before or after it.
//
// A received datagram is dropped silently unless all hold, in this order: at most 8192 bytes
// (a longer one is never taken, not even cut short), UTF-8, a SignedFrame, signed with the
// branch's frame key, a Beacon by the reading rules (members in any order, unknown ones skipped,
// one given twice rejects, tcp_port 0..65535, open_tills absent is empty and null rejects, one bad
// till rejects the whole beacon, nothing but white space after it), of this node's branch, and
// not this terminal's own. A kept beacon replaces the peer's record whole (host: the datagram's
// source address); a peer that was not live gets a link upkeep at once.
//
// Failures: the bind at the start is reported by the caller ("lan.beacon_bind") and the node runs
// without a beacon; a failed send is "lan.beacon_send" (the next cycle tries again), a failed
// receive "lan.beacon_recv" (200 ms pause, then again), both at level error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json/record.h"
#include "core/lan/lan_node.h"
#include "core/lan/lan_tills.h"

namespace velto::lan {

inline constexpr std::size_t kBeaconMaxBytes = 8192;
inline constexpr std::string_view kBeaconDestination = "255.255.255.255";
inline constexpr std::string_view kBeaconLoopbackDestination = "127.255.255.255";

struct Beacon {
  std::string device_id;
  std::string branch_id;
  std::string role;
  std::optional<std::string> station_id;
  std::optional<std::string> open_shift_id;  // the first open till's id
  std::optional<std::string> device_code;
  std::vector<BeaconTill> open_tills;
  std::uint16_t tcp_port = 0;  // the sender's bound listener port
  std::int64_t sent_at_ms = 0;  // the sender's wall clock; not used by receivers

  bool operator==(const Beacon&) const = default;

  static constexpr std::string_view json_name = "Beacon";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Beacon;
    return std::make_tuple(VELTO_FIELD(device_id), VELTO_FIELD(branch_id), VELTO_FIELD(role),
                           VELTO_FIELD(station_id).emit(json::Emit::null_when_none),
                           VELTO_FIELD(open_shift_id).emit(json::Emit::null_when_none),
                           VELTO_FIELD(device_code).emit(json::Emit::null_when_none),
                           VELTO_FIELD(open_tills, json::Presence::defaulted).emit(json::Emit::always),
                           VELTO_FIELD(tcp_port), VELTO_FIELD(sent_at_ms));
  }
};

// This node's beacon now: its identity, the tills it announces (open_shift_id the first one's),
// its device code and bound port, the wall clock.
Beacon lan_current_beacon(const LanNodeState& state);
// The datagram of `beacon`: the signed frame's JSON text.
std::string lan_beacon_datagram(const FrameKey& key, const Beacon& beacon);
// The beacon a received datagram carries when this node keeps it (the drop rules above); none
// otherwise.
std::optional<Beacon> lan_read_beacon_datagram(const LanNodeState& state, std::string_view bytes);

class BeaconSocket;

// Binds the beacon socket (IPv4 UDP, address reuse, broadcast, non-blocking, 0.0.0.0 on the
// node's beacon port); the platform's error text on failure.
Result<std::shared_ptr<BeaconSocket>> lan_bind_beacon(const std::shared_ptr<LanNodeState>& state);
// The port the socket got (the beacon port, or the OS's when it was 0).
std::uint16_t beacon_socket_port(const BeaconSocket& socket);
// The receiver on the node's event loop; the returned abort closes the socket.
std::function<void()> lan_beacon_recv_start(const std::shared_ptr<LanNodeState>& state,
                                            std::shared_ptr<BeaconSocket> socket);
// The sender, a thread of its own waiting on the node's sleeper; each send goes out on the event
// loop. The returned abort stops the thread.
std::function<void()> lan_beacon_send_start(const std::shared_ptr<LanNodeState>& state,
                                            std::shared_ptr<BeaconSocket> socket);

// The start's beacon step: bind, then the sender and the receiver tracked by `node`, and the
// node's beacon-bound flag; a failed bind reports "lan.beacon_bind" and leaves the node without.
void lan_beacon_start(LanNode& node);

}  // namespace velto::lan
